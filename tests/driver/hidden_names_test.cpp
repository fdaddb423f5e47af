// The hidden temporary and lock names of a file stay within the file
// system's 255 bytes a name for every name that fits itself, stay the same
// for the same name, and differ between names; names that do not fit at all
// are found before anything is written.
#include "driver/files/hidden_names.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "driver/base/name_text.hpp"

namespace {

// The hidden file name with a temporary suffix that carries the largest 32-bit number, so no such
// number gives a longer one. The folder part is dropped because the limit is per name.
std::string longest(const std::string &name) {
  return std::filesystem::path(galevox::hiddenName(name, ".4294967295.tmp")).filename().string();
}

TEST(HiddenNames, AreTheNameItselfWhileTheyFit) {
  EXPECT_EQ(galevox::hiddenName("out/test_u.bin", ".lock"), "out/.test_u.bin.lock");
  EXPECT_EQ(galevox::hiddenName("test_u.bin", ".77.tmp"), ".test_u.bin.77.tmp");
  // The longest name kept whole. The leading dot and the 15 bytes of ".4294967295.tmp" add 16, so
  // 239 bytes become exactly 255.
  const std::string fits(galevox::kMaxNameBytes - galevox::kHiddenNameExtra, 'a');
  EXPECT_EQ(galevox::hiddenStem(fits), fits);
  EXPECT_EQ(longest(fits).size(), galevox::kMaxNameBytes);
}

TEST(HiddenNames, OfLongNamesFitAreStableAndDiffer) {
  // Every length from the first that no longer fits, 240, up to the limit of 255.
  for (std::size_t bytes = galevox::kMaxNameBytes - galevox::kHiddenNameExtra + 1;
       bytes <= galevox::kMaxNameBytes; ++bytes) {
    // The two names differ only in their last byte, which a plain cut would lose, so the stem has
    // to depend on the whole name.
    const std::string name(bytes, 'n'), other = std::string(bytes - 1, 'n') + "m";
    EXPECT_LE(longest("folder/" + name).size(), galevox::kMaxNameBytes) << bytes;
    // A stem that changed between calls would give one file two different lock names.
    EXPECT_EQ(galevox::hiddenStem(name), galevox::hiddenStem(name)) << bytes;
    EXPECT_NE(galevox::hiddenStem(name), galevox::hiddenStem(other)) << bytes;
  }
}

TEST(HiddenNames, CutLongNamesBetweenCharacters) {
  std::string name;
  // Two bytes a character, so the loop ends at 254 bytes.
  while (name.size() + 2 <= galevox::kMaxNameBytes)
    name += "\xc3\xa9"; // é
  EXPECT_TRUE(galevox::isUtf8(galevox::hiddenStem(name)));
  // The leading "x" moves each character by one byte, so a cut at a fixed byte would split a
  // character in one of the two names.
  EXPECT_TRUE(galevox::isUtf8(galevox::hiddenStem("x" + name.substr(2))));
}

// A path of `bytes` bytes in parts of 100.
std::string pathOf(std::size_t bytes) {
  // Every 101st byte is a slash, so no part passes the limit for a name and only the total length
  // is tested.
  std::string path;
  while (path.size() < bytes)
    path += path.size() % 101 == 100 ? '/' : 'p';
  return path;
}

struct LengthCase {
  const char *name;
  std::string path;
  const char *problem; // empty: none
};

void PrintTo(const LengthCase &c, std::ostream *os) {
  *os << c.name;
}

class NameLength : public testing::TestWithParam<LengthCase> {};

// Folders count as names too: the 300-byte one is refused although the file name after it is
// short.
TEST_P(NameLength, IsRefusedBeyondTheFileSystemsLimits) {
  const std::optional<std::string> problem = galevox::nameLengthProblem(GetParam().path);
  if (std::string(GetParam().problem).empty())
    EXPECT_FALSE(problem) << *problem;
  else
    EXPECT_NE(problem.value_or("").find(GetParam().problem), std::string::npos)
        << problem.value_or("none");
}

INSTANTIATE_TEST_SUITE_P(
    Names, NameLength,
    testing::Values(LengthCase{"Short", "out/test_u.bin", ""},
                    LengthCase{"LongestName", "out/" + std::string(255, 'a'), ""},
                    LengthCase{"NameTooLong", "out/" + std::string(256, 'a'),
                               "has 256 bytes, and a file system allows at most 255 bytes a name"},
                    LengthCase{"FolderTooLong", std::string(300, 'f') + "/u.bin", "has 300 bytes"},
                    LengthCase{"LongestPath", pathOf(4079), ""},
                    LengthCase{
                        "PathTooLong", pathOf(4080),
                        "it has 4080 bytes, and with its temporary names a path may have at most "
                        "4079 bytes"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
