// Checks of names that go into a box's text files: the metadata file is JSON
// and holds UTF-8 only, and the info file holds one name a line, like the
// other text files' lines.
#ifndef GALEVOX_DRIVER_BASE_NAME_TEXT_HPP
#define GALEVOX_DRIVER_BASE_NAME_TEXT_HPP

#include <string>

namespace galevox {

// True for well-formed UTF-8: no stray continuation bytes, no overlong forms,
// no surrogates, nothing above U+10FFFF.
bool isUtf8(const std::string &text);

// True when the name holds a control character (a line break, a tab, DEL).
bool hasControlCharacter(const std::string &name);

// The text with its control characters (line breaks, tabs) made spaces, for
// one line of a file that readers take line by line.
std::string singleLine(std::string text);

} // namespace galevox

#endif
