// What a finished file of a box holds, as the metadata file records it.
#ifndef GALEVOX_DRIVER_BOX_WRITTEN_FILE_HPP
#define GALEVOX_DRIVER_BOX_WRITTEN_FILE_HPP

#include <cstdint>
#include <string>

namespace galevox {

struct WrittenFile {
  std::string name; // the final name
  std::uint64_t bytes = 0;
  std::string sha256; // lower-case hex
};

} // namespace galevox

#endif
