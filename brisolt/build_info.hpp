// The library's version text, shared by get_version and the build banner.
#ifndef BRISOLT_BUILD_INFO_HPP
#define BRISOLT_BUILD_INFO_HPP

namespace brisolt {
inline constexpr char kVersionText[] = "1.5";
}

#endif
