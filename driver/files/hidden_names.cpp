/*
 * Builds hidden names that fit the length limits, shortening a long file name to its start plus
 * part of its SHA-256, and reports names that cannot fit. The size arithmetic in hiddenStem() and
 * nameLengthProblem() relies on hiddenName() getting a suffix of at most 15 bytes.
 */
#include "driver/files/hidden_names.hpp"

#include <algorithm>
#include <filesystem>

#include "driver/base/number_text.hpp"
#include "driver/base/sha256.hpp"

namespace galevox {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kHashDigits = 16;

// The longest start of `text` of at most `bytes` bytes that does not cut a
// UTF-8 character.
std::string utf8Start(const std::string &text, std::size_t bytes) {
  std::size_t end = std::min(bytes, text.size());
  // Steps back over UTF-8 continuation bytes (10xxxxxx) until the cut falls before a character's
  // first byte; a text that fits whole is not touched.
  while (end > 0 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
    --end;
  return text.substr(0, end);
}

} // namespace

std::string hiddenStem(const std::string &fileName) {
  const std::size_t longest = kMaxNameBytes - kHiddenNameExtra;
  if (fileName.size() <= longest)
    return fileName;
  Sha256 digest;
  digest.update(fileName.data(), fileName.size());
  // With 255 and 16 the stem may have 239 bytes: at most 222 of the name, the tilde and 16 hash
  // digits.
  return utf8Start(fileName, longest - 1 - kHashDigits) + "~" + digest.hex().substr(0, kHashDigits);
}

std::string hiddenName(const std::string &name, const std::string &suffix) {
  const fs::path path(name);
  return (path.parent_path() / ("." + hiddenStem(path.filename().string()) + suffix)).string();
}

std::optional<std::string> nameLengthProblem(const std::string &name) {
  for (const fs::path &part : fs::path(name)) {
    const std::string text = part.string();
    if (text.size() > kMaxNameBytes)
      return formatInCLocale("its part \"%s\" has %zu bytes, and a file system allows at most %zu "
                             "bytes a name",
                             text.c_str(), text.size(), kMaxNameBytes);
  }
  if (name.size() + kHiddenNameExtra >= kMaxPathBytes)
    return formatInCLocale("it has %zu bytes, and with its temporary names a path may have at "
                           "most %zu bytes",
                           name.size(), kMaxPathBytes - 1 - kHiddenNameExtra);
  return std::nullopt;
}

} // namespace galevox
