/*
 * Copies the Brisolt version from a zeroed local buffer into a string.
 */
#include "driver/base/library_version.hpp"

#include <brisolt/brisolt.h>

namespace galevox {

std::string libraryVersion() {
  char version[255] = {};
  get_version(version);
  return version;
}

} // namespace galevox
