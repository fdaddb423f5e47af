// CSV as the set's index writes and reads it: fields quoted only when they
// hold a comma, a quote, CR or LF; records read back whole, across lines too.
#include "driver/formats/csv_text.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The two views of one record: the test writes fields and expects line, then reads line and
// expects fields. The line carries no line end, because the test adds its own.
struct RoundTrip {
  const char *name;
  std::vector<std::string> fields;
  const char *line;
};

// GoogleTest finds this by argument-dependent lookup and shows the case name in failures, instead
// of dumping the bytes of the struct.
void PrintTo(const RoundTrip &c, std::ostream *out) {
  *out << c.name;
}

// A quote inside a field is doubled and the field wrapped, so say "hi" becomes "say ""hi""" in the
// line. Leading and trailing spaces are data: " a " is written bare and must come back with both
// spaces.
const RoundTrip kRoundTrips[] = {
    {"Plain", {"NTM_U10.0_s1", "NTM", "10"}, "NTM_U10.0_s1,NTM,10"},
    {"Empty", {"", "x", ""}, ",x,"},
    {"Comma", {"a,b", "c"}, "\"a,b\",c"},
    {"Quote", {"say \"hi\"", "c"}, "\"say \"\"hi\"\"\",c"},
    {"LineFeed", {"a\nb", "c"}, "\"a\nb\",c"},
    {"CarriageReturn", {"a\rb", "c"}, "\"a\rb\",c"},
    {"Spaces", {" a ", "b c"}, " a ,b c"},
    {"Unicode", {"\xc3\xa9t\xc3\xa9", "\xf0\x9f\x8c\xac"}, "\xc3\xa9t\xc3\xa9,\xf0\x9f\x8c\xac"},
};

class CsvRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(CsvRoundTrip, WritesTheLineAndReadsTheFieldsBack) {
  const RoundTrip &c = GetParam();
  EXPECT_EQ(galevox::csvLine(c.fields), c.line);
  const std::string line = galevox::csvLine(c.fields);
  // Followed by a record, LF or CRLF at the ends, or last with no line end.
  for (const std::string &text :
       {"h1,h2\n" + line + "\nlast\n", "h1,h2\r\n" + line + "\r\nlast\r\n", "h1,h2\n" + line}) {
    const std::vector<galevox::CsvRecord> records = galevox::csvRecords(text);
    // ASSERT stops here, since indexing records[1] below would run past the end of a shorter
    // result.
    ASSERT_GE(records.size(), 2u) << text;
    EXPECT_EQ(records[0].fields, (std::vector<std::string>{"h1", "h2"}));
    EXPECT_EQ(records[1].fields, c.fields) << text;
    EXPECT_EQ(records[1].line, 2);
    // The third text ends with the record under test, so it gives two records and has no "last" to
    // compare.
    if (records.size() > 2) {
      EXPECT_EQ(records[2].fields, std::vector<std::string>{"last"});
    }
    // Guards against a closing line end being read as one more, empty record.
    EXPECT_LE(records.size(), 3u);
  }
}

INSTANTIATE_TEST_SUITE_P(Fields, CsvRoundTrip, testing::ValuesIn(kRoundTrips),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CsvRecords, CountLinesAcrossQuotedLineFeeds) {
  const std::vector<galevox::CsvRecord> records = galevox::csvRecords("\"a\nb\nc\",d\ne,f\n");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].line, 4);
}

struct Refusal {
  const char *name;
  const char *text;
  const char *message;
};

void PrintTo(const Refusal &c, std::ostream *out) {
  *out << c.name;
}

const Refusal kRefusals[] = {
    {"UnclosedQuote", "a,b\n\"c,d\n", "line 2: a quoted field does not close"},
    {"TextAfterTheQuote", "\"a\"b,c\n", "line 1: text after a closing quote"},
    {"QuoteInsideAField", "a,b\"c\n", "line 1: a quote inside a field that does not start with"},
};

class CsvRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(CsvRefusal, NamesTheLine) {
  try {
    galevox::csvRecords(GetParam().text);
    // Reached when no exception came; FAIL records the failure and returns from the test.
    FAIL() << "accepted";
  } catch (const std::invalid_argument &e) {
    // A substring match, so the exception may carry more text around the expected words.
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, CsvRefusal, testing::ValuesIn(kRefusals),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
