// Whether bytes are UTF-8 text: names go into the metadata file, which is
// JSON and holds UTF-8 only.
#ifndef GALEVOX_DRIVER_BASE_UTF8_TEXT_HPP
#define GALEVOX_DRIVER_BASE_UTF8_TEXT_HPP

#include <string>

namespace galevox {

// True for well-formed UTF-8: no stray continuation bytes, no overlong forms,
// no surrogates, nothing above U+10FFFF.
bool isUtf8(const std::string &text);

} // namespace galevox

#endif
