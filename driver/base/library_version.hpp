// The Brisolt library's version text, as its files and --version record it.
#ifndef GALEVOX_DRIVER_BASE_LIBRARY_VERSION_HPP
#define GALEVOX_DRIVER_BASE_LIBRARY_VERSION_HPP

#include <string>

namespace galevox {

std::string libraryVersion();

} // namespace galevox

#endif
