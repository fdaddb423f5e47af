/*
 * Checks and cleans names byte by byte, independent of the locale.
 */
#include "driver/base/name_text.hpp"

namespace galevox {

// The lead byte gives the sequence length, its first code bits and the least code that needs that
// length; each continuation byte adds six bits. C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9. Empty
// text is valid.
bool isUtf8(const std::string &text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    unsigned long code = 0, least = 0;
    if (lead < 0x80) {
      ++at;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, code = lead & 0x07, least = 0x10000;
    } else {
      return false;
    }
    // Guards the reads below against a sequence cut off by the end of the text.
    if (at + length > text.size())
      return false;
    for (std::size_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[at + k]);
      if ((next & 0xC0) != 0x80)
        return false;
      code = (code << 6) | (next & 0x3F);
    }
    // `least` catches overlong forms: C0 80 decodes to 0, below 0x80.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      return false;
    at += length;
  }
  return true;
}

bool hasControlCharacter(const std::string &name) {
  for (const unsigned char c : name)
    if (c < 0x20 || c == 0x7f)
      return true;
  return false;
}

// Replaces one byte with one byte, so the length stays; UTF-8 sequences are untouched, their bytes
// being 0x80 or above.
std::string singleLine(std::string text) {
  for (char &c : text)
    if (static_cast<unsigned char>(c) < 0x20)
      c = ' ';
  return text;
}

} // namespace galevox
