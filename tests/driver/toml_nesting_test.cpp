// The nesting scan that guards the TOML parser: each kind of nesting the
// parser recurses on (table headers, dotted keys, inline arrays and tables,
// and these inside each other) found on its line, and the brackets, dots and
// quotes inside strings and comments not counted.
#include "driver/inputs/toml_nesting.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

struct Nesting {
  const char *name;
  std::string text;
  std::optional<int> line; // of the first level beyond 3
};

void PrintTo(const Nesting &n, std::ostream *os) {
  *os << n.name;
}

std::string repeated(const std::string &piece, int times, const std::string &separator = "") {
  std::string text;
  for (int i = 0; i < times; ++i)
    text += (i > 0 ? separator : "") + piece;
  return text;
}

class TomlNesting : public testing::TestWithParam<Nesting> {};

TEST_P(TomlNesting, FindsTheFirstLineDeeperThanAllowed) {
  EXPECT_EQ(galevox::lineNestedDeeperThan(GetParam().text, 3), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TomlNesting,
    testing::Values(
        // As deep as a load-case file goes, in each of its forms.
        Nesting{"SetTables",
                "a = 1\n[[set]]\nhub_speeds = {from = 4.0, to = 24.0, step = 2.0}\ngrid.nx = 64\n"
                "[set.standard]\nmodel = \"NTM\"\n[[set]]\nformats = [\"raw\", \"bts\"]\n",
                std::nullopt},
        Nesting{"InlineSets", "set = [{hub_speeds = [4.0, 10.0]}, {grid = {nx = 64}}]\n",
                std::nullopt},
        Nesting{"ThreePartHeader", "[a.b.c]\nx = 1\n", std::nullopt},
        Nesting{"ThreePartKey", "a.b.c.d = 1\n", std::nullopt},
        // One level more, of each kind.
        Nesting{"FourPartHeader", "x = 1\n\n[a.b.c.d]\n", 3},
        Nesting{"ArrayOfTablesHeader", "[[a.b.c]]\n", 1},
        Nesting{"DottedKey", "# a comment\na.b.c.d.e = 1\n", 2},
        Nesting{"DottedKeyUnderAHeader", "[a.b]\nc.d.e = 1\n", 2},
        Nesting{"InlineArrays", "a = [[[[1]]]]\n", 1},
        Nesting{"InlineTables", "a = {b = {c = {d = {e = 1}}}}\n", 1},
        Nesting{"DottedKeyInAnInlineTable", "a = {b.c.d.e = 1}\n", 1},
        Nesting{"ArrayInASetTable", "[[set]]\nhub_speeds = [[4.0]]\n", 2},
        Nesting{"InAMultilineArray", "a = [\n  1, # ]\n  [[[2]]],\n]\n", 3},
        Nesting{"AfterAByteOrderMark", "\xEF\xBB\xBF[a.b.c.d]\n", 1},
        Nesting{"WithCarriageReturns", "a = 1\r\n[b.c.d.e]\r\n", 2},
        // The parser's crashes: 50000 levels, found on their line.
        Nesting{"HugeHeader", "[" + repeated("a", 50000, ".") + "]\n", 1},
        Nesting{"HugeDottedKey", "x = 1\n" + repeated("a", 50000, ".") + " = 1\n", 2},
        Nesting{"HugeArray", "a = " + repeated("[", 50000) + repeated("]", 50000) + "\n", 1},
        Nesting{"HugeInlineTable", "a = " + repeated("{b = ", 50000) + "1" + repeated("}", 50000),
                1},
        // Not nesting: dots and brackets in strings, quoted keys and comments,
        // with the lines of multiline strings counted.
        Nesting{"Strings",
                "a = \"[[[[.{{{\"\nb = '[[[['\nc = \"\\\"[[[[\"\nd = \"\"\ne = \"\"\"\n[[[[\n"
                "\\\"\"\" [[[[ \"\"\"\nf = '''[[[[\n{{{{'''\n[g.h.i]\n[g.h.i.j]\n",
                11},
        Nesting{"QuotedKeys", "[\"a.b.c.d.e\".f]\n'x.y.z.w' = 1\n\"[[[[\" = 1\n", std::nullopt},
        Nesting{"ExtraQuotesClosingAMultilineString", "a = \"\"\"x\"\"\"\"\"\n[b.c.d.e]\n", 2},
        Nesting{"Comments", "# [a.b.c.d.e]\na = 1 # [[[[[\n[x] # {{{{\n", std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
