// Placeholder until the InflowWind writer lands: refuses to write.
#include "inflowwind_file.hpp"

#include "run_errors.hpp"

namespace galevox {

WrittenFile writeInflowWindFile(const std::string &, const std::string &shownName,
                                const InflowWindInput &) {
  throw FileError("the InflowWind writer is not built yet", shownName);
}

} // namespace galevox
