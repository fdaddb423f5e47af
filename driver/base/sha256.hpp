// SHA-256 of a stream of bytes (OpenSSL's libcrypto), as lower-case hex.
#ifndef GALEVOX_DRIVER_BASE_SHA256_HPP
#define GALEVOX_DRIVER_BASE_SHA256_HPP

#include <cstddef>
#include <cstdint>
#include <string>

namespace galevox {

class Sha256 {
public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256 &) = delete;
  Sha256 &operator=(const Sha256 &) = delete;

  void update(const void *data, std::size_t bytes);
  // The digest of everything so far; the object is spent afterwards.
  std::string hex();

private:
  void *context_;
};

struct FileDigest {
  std::uint64_t bytes = 0;
  std::string sha256;
};

// The size and SHA-256 of the whole file at `path`, read in pieces of 1 MiB;
// `what` names it in errors (driver/base/file_reading.hpp): BoxFileError when
// it cannot be opened or read, BoxReadError when it is not a regular file or
// ends early. Every file hashed from disk is hashed here.
FileDigest fileDigest(const std::string &path, const std::string &what);

} // namespace galevox

#endif
