// The InflowWind input file read the way InflowWind reads it: the fixed line
// sequence, section lines skipped, `value Key - description` with keys matched
// case-insensitively, quoted strings and list lengths taken from earlier keys.
#include "driver/formats/inflowwind_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver/base/run_errors.hpp"
#include "driver/files/output_file.hpp"
#include "temp_folder.hpp"
#include "test_runs.hpp"

namespace {

using galevox::InflowWindInput;
using galevox::InflowWindSource;

// What a line holds: Skip is passed over unread, Reals holds a list of numbers, and the others
// hold one value each.
enum class Kind { Skip, Flag, Integer, Real, Text, Reals };

// One line of the sequence; a Reals key holds `count` numbers, or as many as
// the earlier integer key `countKey` says (at least one).
struct Line {
  Kind kind;
  const char *key = "";
  // When not empty, this takes precedence over `count`.
  const char *countKey = "";
  int count = 1;
};

// The order is the format: the reader takes one line per entry, so an entry added, dropped or
// moved shifts all that follow. A count key has to stand before its lists, as NWindVel does before
// WindVxiList, because the reader looks up its value while reading them.
const Line kSequence[] = {
    {Kind::Flag, "Echo"},
    {Kind::Integer, "WindType"},
    {Kind::Real, "PropagationDir"},
    {Kind::Real, "VFlowAng"},
    {Kind::Flag, "VelInterpCubic"},
    {Kind::Integer, "NWindVel"},
    {Kind::Reals, "WindVxiList", "NWindVel"},
    {Kind::Reals, "WindVyiList", "NWindVel"},
    {Kind::Reals, "WindVziList", "NWindVel"},
    {Kind::Skip},
    {Kind::Real, "HWindSpeed"},
    {Kind::Real, "RefHt"},
    {Kind::Real, "PLexp"},
    {Kind::Skip},
    {Kind::Text, "FileName_Uni"},
    {Kind::Real, "RefHt_Uni"},
    {Kind::Real, "RefLength"},
    {Kind::Skip},
    {Kind::Text, "FileName_BTS"},
    {Kind::Skip},
    {Kind::Text, "FilenameRoot"},
    {Kind::Flag, "TowerFile"},
    {Kind::Skip},
    {Kind::Text, "FileName_u"},
    {Kind::Text, "FileName_v"},
    {Kind::Text, "FileName_w"},
    {Kind::Integer, "nx"},
    {Kind::Integer, "ny"},
    {Kind::Integer, "nz"},
    {Kind::Real, "dx"},
    {Kind::Real, "dy"},
    {Kind::Real, "dz"},
    {Kind::Real, "RefHt_HAWC"},
    {Kind::Skip},
    {Kind::Integer, "ScaleMethod"},
    {Kind::Real, "SFx"},
    {Kind::Real, "SFy"},
    {Kind::Real, "SFz"},
    {Kind::Real, "SigmaFx"},
    {Kind::Real, "SigmaFy"},
    {Kind::Real, "SigmaFz"},
    {Kind::Skip},
    {Kind::Real, "URef"},
    {Kind::Integer, "WindProfile"},
    {Kind::Real, "PLExp_HAWC"},
    {Kind::Real, "Z0"},
    {Kind::Real, "XOffset"},
    {Kind::Skip},
    {Kind::Integer, "SensorType"},
    {Kind::Integer, "NumPulseGate"},
    {Kind::Real, "PulseSpacing"},
    {Kind::Integer, "NumBeam"},
    {Kind::Reals, "FocalDistanceX", "NumBeam"},
    {Kind::Reals, "FocalDistanceY", "NumBeam"},
    {Kind::Reals, "FocalDistanceZ", "NumBeam"},
    {Kind::Reals, "RotorApexOffsetPos", "", 3},
    {Kind::Real, "URefLid"},
    {Kind::Real, "MeasurementInterval"},
    {Kind::Flag, "LidRadialVel"},
    {Kind::Integer, "ConsiderHubMotion"},
    {Kind::Skip},
    {Kind::Flag, "SumPrint"},
    {Kind::Skip},
};

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char may hold.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// True only if the whole text is a number of type T. "1.5" read as an int stops at the dot, so
// `ptr` is not `end` and the result is false. std::from_chars ignores the locale and accepts no
// leading space or plus sign.
template <typename T> bool parseNumber(const std::string &text, T &value) {
  const char *end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  return result.ec == std::errc() && result.ptr == end;
}

// Whitespace-separated words; a double-quoted string is one word, quotes kept.
std::vector<std::string> words(const std::string &line) {
  std::vector<std::string> result;
  std::size_t at = 0;
  while ((at = line.find_first_not_of(" \t", at)) != std::string::npos) {
    // For a quoted word the end is one past the closing quote. If there is none, npos + 1 wraps to
    // 0, a value that an unquoted word cannot give because its end lies after its start; the check
    // below relies on this.
    const std::size_t end =
        line[at] == '"' ? line.find('"', at + 1) + 1 : line.find_first_of(" \t", at);
    if (end == 0)
      throw std::runtime_error("unclosed quote: " + line);
    // An unquoted last word has no blank after it, so `end` is npos and the rest of the line is
    // taken. The next search then starts at npos, finds nothing and ends the loop.
    result.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end;
  }
  return result;
}

// Checks the form of one word. Integer refuses "1.0" while Real accepts "1", and flags must be
// spelled exactly True or False.
bool isValue(Kind kind, const std::string &word) {
  double real = 0.0;
  int integer = 0;
  switch (kind) {
  case Kind::Flag:
    return word == "True" || word == "False";
  case Kind::Integer:
    return parseNumber(word, integer);
  case Kind::Real:
  case Kind::Reals:
    return parseNumber(word, real);
  case Kind::Text:
    // The length check keeps a lone quote from counting as both the opening and the closing one;
    // an empty string in quotes passes.
    return word.size() >= 2 && word.front() == '"' && word.back() == '"';
  case Kind::Skip:
    break;
  }
  return false;
}

// The parsed file. Values stay as text after their type is checked, so a test can compare the
// exact spelling or convert it; text values are stored without their quotes.
struct InputFile {
  std::vector<std::string> header;                        // the three free lines
  std::map<std::string, std::vector<std::string>> values; // lower-case key: its values
  std::vector<std::string> outputs;                       // channel names, unquoted
};

// Reads `text` line by line in the fixed sequence; throws naming the line
// that does not fit.
InputFile readInputFile(const std::string &text) {
  const std::vector<std::string> all = lines(text);
  InputFile file;
  // Index of the next line, and so also the 1-based number of the line that `next` returned last,
  // which the error messages use.
  std::size_t at = 0;
  // Returns a reference into `all`, which stays valid because `all` is not changed after this.
  // Running out of lines throws instead of reading past the end.
  const auto next = [&]() -> const std::string & {
    if (at == all.size())
      throw std::runtime_error("the file ends early");
    return all[at++];
  };
  for (int h = 0; h < 3; ++h)
    file.header.push_back(next());
  for (const Line &line : kSequence) {
    const std::string &current = next();
    if (line.kind == Kind::Skip)
      continue;
    const std::string where = "line " + std::to_string(at) + " (" + line.key + "): " + current;
    int count = line.count;
    // A count of 0 still leaves one number on the line: NumBeam 0 gives max(1, 0) = 1 for each
    // FocalDistance list. `at` throws if the count key has not been read yet.
    if (*line.countKey != '\0')
      count = std::max(1, std::stoi(file.values.at(lower(line.countKey)).at(0)));
    const std::vector<std::string> w = words(current);
    // The key must follow its values directly. RotorApexOffsetPos has count 3, so words 0 to 2 are
    // numbers and word 3 is the key; a number too many or too few moves the key and is caught
    // here. The size is tested first so that w[count] exists.
    if (static_cast<int>(w.size()) < count + 1 || lower(w[count]) != lower(line.key))
      throw std::runtime_error("expected " + std::to_string(count) + " values and the key at " +
                               where);
    // The description may be absent, but anything after the key has to begin with a separate "-".
    if (static_cast<int>(w.size()) > count + 1 && w[count + 1] != "-")
      throw std::runtime_error("expected \"- description\" after the key at " + where);
    std::vector<std::string> &values = file.values[lower(line.key)];
    for (int v = 0; v < count; ++v) {
      if (!isValue(line.kind, w[v]))
        throw std::runtime_error("wrong value type at " + where);
      values.push_back(line.kind == Kind::Text ? w[v].substr(1, w[v].size() - 2) : w[v]);
    }
  }
  // The output channels have no fixed number: they run up to a line that starts with END. Without
  // such a line `next` throws, so the loop ends either way. Words after the quoted channel are
  // ignored.
  for (;;) {
    const std::string &current = next();
    if (current.rfind("END", 0) == 0)
      break;
    const std::vector<std::string> w = words(current);
    if (w.empty() || !isValue(Kind::Text, w[0]))
      throw std::runtime_error("expected a quoted channel at line " + std::to_string(at));
    file.outputs.push_back(w[0].substr(1, w[0].size() - 2));
  }
  return file;
}

// An input for the writer; the tests compare the file written from it with this same input.
struct WriterCase {
  const char *name;
  InflowWindInput input;
};

void PrintTo(const WriterCase &c, std::ostream *os) {
  *os << c.name;
}

// Fills an input from plain values, with one description shared by all cases. The spacings are
// float and the hub values double, which decides how the test reads them back.
InflowWindInput input(InflowWindSource source, std::vector<std::string> files, std::int32_t nx,
                      std::int32_t ny, std::int32_t nz, float dx, float dy, float dz,
                      double hubHeight, double hubSpeed, double exponent) {
  InflowWindInput in;
  in.source = source;
  in.dataFiles = std::move(files);
  in.nx = nx;
  in.ny = ny;
  in.nz = nz;
  in.dx = dx;
  in.dy = dy;
  in.dz = dz;
  in.hub.height = hubHeight;
  in.hub.speed = hubSpeed;
  in.hub.shearExponent = exponent;
  in.description = "Galevox box: alpha*epsilon 1, L 40, Gamma 3, seed 202; u sigma 1.23 m/s";
  return in;
}

// Raw files are listed in the order u, v, w, while the other two sources have a single entry. The
// .wnd entry has no extension.
const WriterCase kWriterCases[] = {
    {"Hub100Exponent02", input(InflowWindSource::RawFiles, {"u.bin", "v.bin", "w.bin"}, 64, 8, 8,
                               2.0f, 2.0f, 2.0f, 100.0, 10.0, 0.2)},
    {"OffshoreExponent011",
     input(InflowWindSource::RawFiles, {"box_u.bin", "box_v.bin", "box_w.bin"}, 8192, 64, 32, 1.5f,
           3.0f, 3.0f, 150.0, 11.4, 0.11)},
    {"BtsFile",
     input(InflowWindSource::Bts, {"box_u.bts"}, 1024, 16, 16, 3.0f, 4.0f, 4.0f, 90.0, 12.0, 0.14)},
    {"WndFileInASubfolder", input(InflowWindSource::Wnd, {"boxes/box_u"}, 1024, 16, 16, 3.0f, 4.0f,
                                  4.0f, 90.0, 12.0, 0.14)},
    // Spacings derived from extents that are not round in binary, names in a
    // subfolder and with a space.
    {"SubfolderAndOddSpacings",
     input(InflowWindSource::RawFiles,
           {"boxes/s0001 u.bin", "boxes/s0001 v.bin", "boxes/s0001 w.bin"}, 4096, 32, 16,
           179.2f / 256.0f, 1.3f, 0.9f, 87.6, 8.3, 0.14)},
};

class InflowWindFileTest : public testing::TestWithParam<WriterCase> {};

// Every key is where InflowWind expects it, with the value for this box.
TEST_P(InflowWindFileTest, ReadsBackInTheSequenceWithTheBoxValues) {
  const InflowWindInput &in = GetParam().input;
  TempFolder folder;
  const std::string path = folder.file("box_inflowwind.dat");
  galevox::writeEncodedFile(path, "box_inflowwind.dat", [&](galevox::ByteSink &out) {
    galevox::encodeInflowWindFile(out, in);
  });
  InputFile file;
  // An assertion, because nothing below means anything without a parsed file.
  ASSERT_NO_THROW(file = readInputFile(readFile(path)));

  // Looks a key up whatever its case; a key that the sequence does not contain throws.
  const auto value = [&](const char *key) { return file.values.at(lower(key)); };
  const auto real = [&](const char *key) {
    double v = 0.0;
    EXPECT_TRUE(parseNumber(value(key).at(0), v)) << key;
    return v;
  };
  // Reads straight into a float, since the spacings are floats. The text 1.3 read as a double
  // differs from 1.3f widened to a double, about 1.29999995, so an exact comparison through `real`
  // could fail. The check inside is EXPECT because ASSERT cannot be used in a function that
  // returns a value.
  const auto asFloat = [&](const char *key) {
    float v = 0.0f;
    EXPECT_TRUE(parseNumber(value(key).at(0), v)) << key;
    return v;
  };
  using Values = std::vector<std::string>;

  EXPECT_EQ(file.header[1], in.description);
  EXPECT_EQ(value("Echo"), Values{"False"});
  const bool raw = in.source == InflowWindSource::RawFiles;
  // The file expected for a key that belongs to `source`: the case's own file if it uses that
  // source, otherwise "unused". `at(n)` runs only on a match, so a .bts case with one file is
  // never asked for its third.
  const auto named = [&](InflowWindSource source, std::size_t n) {
    return Values{in.source == source ? in.dataFiles.at(n) : "unused"};
  };
  EXPECT_EQ(value("WindType"), Values{raw ? "5" : in.source == InflowWindSource::Bts ? "3" : "4"});
  EXPECT_EQ(real("PropagationDir"), 0.0);
  EXPECT_EQ(real("VFlowAng"), 0.0);
  EXPECT_EQ(value("VelInterpCubic"), Values{"False"});
  EXPECT_EQ(value("NWindVel"), Values{"1"});
  EXPECT_EQ(real("WindVxiList"), 0.0);
  EXPECT_EQ(real("WindVyiList"), 0.0);
  // The one output point, at x = y = 0, lies at hub height.
  EXPECT_EQ(real("WindVziList"), in.hub.height);
  // Only the sign is checked, so this height is not tied to the box.
  EXPECT_GT(real("RefHt"), 0.0);
  EXPECT_EQ(value("FileName_Uni"), Values{"unused"});
  EXPECT_EQ(value("FileName_BTS"), named(InflowWindSource::Bts, 0));
  EXPECT_EQ(value("FilenameRoot"), named(InflowWindSource::Wnd, 0));
  EXPECT_EQ(value("TowerFile"), Values{"False"});

  EXPECT_EQ(value("FileName_u"), named(InflowWindSource::RawFiles, 0));
  EXPECT_EQ(value("FileName_v"), named(InflowWindSource::RawFiles, 1));
  EXPECT_EQ(value("FileName_w"), named(InflowWindSource::RawFiles, 2));
  // The grid and the mean wind further down are expected for every source, not just for raw files.
  EXPECT_EQ(value("nx"), Values{std::to_string(in.nx)});
  EXPECT_EQ(value("ny"), Values{std::to_string(in.ny)});
  EXPECT_EQ(value("nz"), Values{std::to_string(in.nz)});
  EXPECT_EQ(asFloat("dx"), in.dx);
  EXPECT_EQ(asFloat("dy"), in.dy);
  EXPECT_EQ(asFloat("dz"), in.dz);
  EXPECT_EQ(real("RefHt_HAWC"), in.hub.height);

  EXPECT_EQ(value("ScaleMethod"), Values{"0"});
  for (const char *key : {"SFx", "SFy", "SFz"})
    EXPECT_EQ(real(key), 1.0) << key;
  for (const char *key : {"SigmaFx", "SigmaFy", "SigmaFz"})
    EXPECT_EQ(real(key), 0.0) << key;

  EXPECT_EQ(real("URef"), in.hub.speed);
  EXPECT_EQ(value("WindProfile"), Values{"2"});
  EXPECT_EQ(real("PLExp_HAWC"), in.hub.shearExponent);
  EXPECT_EQ(real("Z0"), 0.03);
  EXPECT_EQ(real("XOffset"), 0.0);

  EXPECT_EQ(value("SensorType"), Values{"0"});
  EXPECT_EQ(value("NumBeam"), Values{"0"});
  // The extra parentheses are needed because the preprocessor would split the macro's arguments at
  // commas inside braces.
  EXPECT_EQ(value("RotorApexOffsetPos"), (Values{"0", "0", "0"}));
  EXPECT_EQ(value("SumPrint"), Values{"False"});
  EXPECT_EQ(file.outputs, (Values{"Wind1VelX", "Wind1VelY", "Wind1VelZ"}));
}

// The returned record is that of the bytes on disk, as OutputFile reports them.
TEST_P(InflowWindFileTest, ReturnsTheWrittenFile) {
  TempFolder folder;
  const galevox::WrittenFile written = galevox::writeEncodedFile(
      folder.file("box_inflowwind.dat"), "box_inflowwind.dat",
      [&](galevox::ByteSink &out) { galevox::encodeInflowWindFile(out, GetParam().input); });
  const std::string bytes = readFile(folder.file("box_inflowwind.dat"));
  // Writes the bytes read back from disk through a second OutputFile, whose record from close()
  // supplies the expected checksum. The returned name is the shown one passed to the writer, not
  // the full path.
  galevox::OutputFile copy(folder.file("copy"), "copy");
  copy.write(bytes.data(), bytes.size());
  const galevox::WrittenFile expected = copy.close();
  EXPECT_EQ(written.name, "box_inflowwind.dat");
  EXPECT_EQ(written.bytes, bytes.size());
  EXPECT_EQ(written.sha256, expected.sha256);
}

INSTANTIATE_TEST_SUITE_P(Inputs, InflowWindFileTest, testing::ValuesIn(kWriterCases),
                         [](const testing::TestParamInfo<WriterCase> &info) {
                           return std::string(info.param.name);
                         });

// A description with a line break stays on its header line, so the sequence holds.
TEST(InflowWindFile, KeepsAMultiLineDescriptionOnOneLine) {
  InflowWindInput in = kWriterCases[0].input;
  // Each line break character becomes one space, so "\r\n" leaves two before "third". A break that
  // got through would push every later line down by one and the reader would fail.
  in.description = "first\nsecond\r\nthird";
  TempFolder folder;
  galevox::writeEncodedFile(folder.file("a.dat"), "a.dat", [&](galevox::ByteSink &out) {
    galevox::encodeInflowWindFile(out, in);
  });
  InputFile file;
  ASSERT_NO_THROW(file = readInputFile(readFile(folder.file("a.dat"))));
  EXPECT_EQ(file.header[1], "first second  third");
}

// InflowWind cannot read a quote inside a quoted name: refused before any file is written.
TEST(InflowWindFile, RefusesANameWithAQuote) {
  InflowWindInput in = kWriterCases[0].input;
  // Entry 1 is the v file, so the refusal has to point at FileV.
  in.dataFiles[1] = "v\"1.bin";
  TempFolder folder;
  try {
    galevox::writeEncodedFile(folder.file("a.dat"), "a.dat", [&](galevox::ByteSink &out) {
      galevox::encodeInflowWindFile(out, in);
    });
    FAIL() << "no error";
  } catch (const galevox::InputError &e) {
    EXPECT_EQ(e.field(), galevox::RunField::FileV);
    EXPECT_NE(std::string(e.what()).find("v\"1.bin"), std::string::npos) << e.what();
  }
  // Not even a temporary file is left behind.
  EXPECT_TRUE(folder.entries().empty());
}

TEST(InflowWindFile, NamesTheFileWhenItCannotBeWritten) {
  TempFolder folder;
  try {
    // The folder "missing" does not exist, so the file cannot be created. The error carries the
    // shown name, not the real path.
    galevox::writeEncodedFile(
        folder.file("missing/a.dat"), "shown.dat",
        [&](galevox::ByteSink &out) { galevox::encodeInflowWindFile(out, kWriterCases[0].input); });
    FAIL() << "no error";
  } catch (const galevox::FileError &e) {
    EXPECT_EQ(e.path(), "shown.dat");
    EXPECT_STREQ(e.what(), "File not found");
  }
}

} // namespace
