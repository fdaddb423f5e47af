// galevox cases on a folder an earlier run left: --resume keeps a box only
// when it is exactly the one the file asks for now and whole, the index is
// made from the boxes' metadata files whatever the old index says, a second
// run stops at once while another holds the set, and a failed or interrupted
// set takes away the folder it made.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "driver/files/set_index.hpp"
#include "paused_run.hpp"
#include "run_program.hpp"
#include "temp_folder.hpp"

namespace {

namespace fs = std::filesystem;

// Two speeds, two seeds each, raw files and .wnd, scaled at the hub.
const std::string kSet = readFile(GALEVOX_TEST_SUPPORT_DIR "/small_set.toml");

const std::vector<std::string> kNames = {"NTM_U6.0_s600001", "NTM_U6.0_s600002",
                                         "NTM_U12.0_s1200001", "NTM_U12.0_s1200002"};

ProgramResult cases(const TempFolder &folder, const std::string &arguments) {
  return runProgram(GALEVOX_PATH, folder, "cases " + arguments);
}

std::string replaced(std::string text, const std::string &from, const std::string &to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos)
    throw std::invalid_argument("the set has no \"" + from + "\"");
  return text.replace(at, from.size(), to);
}

void write(const std::string &path, const std::string &text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> lines(const std::string &text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    result.push_back(line);
  return result;
}

// The index without the metadata files' SHA-256, which differ between runs by
// the command they record.
std::string withoutChecksums(const std::string &index) {
  std::string text;
  for (const std::string &line : lines(index))
    text += line.substr(0, line.rfind(',')) + "\n";
  return text;
}

// The index with cell `column` of the row of box `name` set to `value` (the
// names hold no comma).
std::string withCell(const std::string &index, const std::string &name, std::size_t column,
                     const std::string &value) {
  std::string text;
  for (const std::string &line : lines(index)) {
    std::vector<std::string> cells;
    std::istringstream in(line);
    for (std::string cell; std::getline(in, cell, ',');)
      cells.push_back(cell);
    if (cells.front() == name)
      cells.at(column) = value;
    for (std::size_t c = 0; c < cells.size(); ++c)
      text += (c == 0 ? "" : ",") + cells[c];
    text += "\n";
  }
  return text;
}

// The files of a folder by name with a hash of their content; the index,
// the metadata and netCDF files by name only (they record the command).
std::vector<std::pair<std::string, std::size_t>> boxFiles(const std::string &folder) {
  std::vector<std::pair<std::string, std::size_t>> files;
  for (const auto &entry : fs::directory_iterator(folder)) {
    const fs::path extension = entry.path().extension();
    const bool recordsTheCommand =
        extension == ".json" || extension == ".csv" || extension == ".nc";
    files.emplace_back(
        entry.path().filename().string(),
        recordsTheCommand ? 0 : std::hash<std::string>()(readFile(entry.path().string())));
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> entries(const std::string &folder) {
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

using Replacements = std::vector<std::pair<std::string, std::string>>;

// An edit of the load-case file after its set was made: text replaced (in
// the file `before` made of the small set, the set itself without it).
struct FileEdit {
  const char *name;
  Replacements replacements;
  bool kept; // the boxes stay as they are
  Replacements before = {};
};

std::string replacedAll(std::string text, const Replacements &replacements) {
  for (const auto &[from, to] : replacements)
    text = replaced(text, from, to);
  return text;
}

void PrintTo(const FileEdit &c, std::ostream *out) {
  *out << c.name;
}

const FileEdit kFileEdits[] = {
    {"FewerPointsAlongX", {{"[grid]\n", "[grid]\nnx = 32\n"}}, false},
    {"ShorterDuration", {{"duration = 30.0", "duration = 20.0"}}, false},
    {"AnotherFormat", {{"\"wnd\"]", "\"wnd\", \"bts\"]"}}, false},
    {"OtherModelSameName", // ETM boxes still named NTM_...
     {{"model = \"NTM\"", "model = \"ETM\""}, {"[set]\n", "[set]\nname = \"NTM\"\n"}},
     false},
    {"NoCompensation", {{"[grid]\n", "[grid]\ncompensation = false\n"}}, false},
    {"ScaledOverTheBox", {{"scale = \"hub\"", "scale = \"box\""}}, false},
    {"HigherHub", {{"hub_height = 40.0", "hub_height = 45.0"}}, false},
    {"WiderMargin", {{"duration = 30.0", "duration = 30.0\nmargin = 0.3"}}, false},
    {"SteeperShear", {{"duration = 30.0", "duration = 30.0\nshear_exponent = 0.3"}}, false},
    {"OtherCategory", {{"category = \"A\"", "category = \"B\""}}, false},
    {"OnlyAComment", {{"[grid]\n", "# the grid\n[grid]\n"}}, true},
    {"DeflatedNetcdf",
     {{"[set]\n", "[set]\ncompress = true\n"}},
     false,
     {{"\"wnd\"]", "\"wnd\", \"netcdf\"]"}}},
};

class EditedFile : public testing::TestWithParam<FileEdit> {};

// After the edit, --resume leaves exactly the set a fresh run of the edited
// file makes: its boxes, its index.
TEST_P(EditedFile, ResumeKeepsOnlyTheBoxesTheFileStillAsksFor) {
  const FileEdit &edit = GetParam();
  TempFolder folder;
  const std::string original = replacedAll(kSet, edit.before);
  write(folder.file("dlc.toml"), original);
  ASSERT_EQ(cases(folder, "dlc.toml --out-dir out -q").status, 0);
  const std::string edited = replacedAll(original, edit.replacements);
  write(folder.file("dlc.toml"), edited);
  TempFolder fresh; // the same names: the info files record them
  write(fresh.file("dlc.toml"), edited);
  ASSERT_EQ(cases(fresh, "dlc.toml --out-dir out -q").status, 0);

  const ProgramResult r = cases(folder, "dlc.toml --out-dir out -q --resume");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const std::string &name : kNames) {
    const std::string kept = name + ": whole from an earlier run, kept";
    if (edit.kept)
      EXPECT_THAT(r.out, testing::HasSubstr(kept));
    else
      EXPECT_THAT(r.out, testing::Not(testing::HasSubstr(kept)));
  }
  EXPECT_EQ(withoutChecksums(readFile(folder.file("out/dlc.csv"))),
            withoutChecksums(readFile(fresh.file("out/dlc.csv"))));
  EXPECT_EQ(boxFiles(folder.file("out")), boxFiles(fresh.file("out")));
}

INSTANTIATE_TEST_SUITE_P(Edits, EditedFile, testing::ValuesIn(kFileEdits),
                         [](const auto &info) { return std::string(info.param.name); });

// A cell of the index edited by hand: the boxes are whole and the plan's, so
// they are kept, and their rows are made again from their metadata files;
// unless the metadata file's SHA-256 is no longer the one the run recorded,
// so that the file may have been edited: the box is made again.
struct IndexEdit {
  const char *name;
  std::size_t column;
  const char *value;
  bool kept = true;
};

void PrintTo(const IndexEdit &c, std::ostream *out) {
  *out << c.name;
}

const IndexEdit kIndexEdits[] = {
    {"Seed", 3, "7"},
    {"SigmaU", 5, "9.5"},
    {"SigmaUAtTheHub", 8, "0.1"},
    {"Nx", 12, "4096"},
    {"Dx", 15, "1"},
    {"MetadataName", 18, "x_u.json"},
    {"MetadataSha256", 19, "", false},
    {"SetName", 1, "DLC13"},
};

class EditedIndex : public testing::TestWithParam<IndexEdit> {};

TEST_P(EditedIndex, ResumeWritesEveryRowFromTheMetadata) {
  TempFolder folder;
  write(folder.file("dlc.toml"), kSet);
  ASSERT_EQ(cases(folder, "dlc.toml --out-dir out -q").status, 0);
  const std::string index = readFile(folder.file("out/dlc.csv"));
  write(folder.file("out/dlc.csv"),
        withCell(index, kNames[1], GetParam().column, GetParam().value));

  const ProgramResult r = cases(folder, "dlc.toml --out-dir out -q --resume");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, testing::HasSubstr(kNames[1] + (GetParam().kept ? ": whole from an earlier "
                                                                       "run, kept"
                                                                     : ": U 6 m/s")));
  EXPECT_EQ(withoutChecksums(readFile(folder.file("out/dlc.csv"))), withoutChecksums(index));
  if (GetParam().kept) {
    EXPECT_EQ(readFile(folder.file("out/dlc.csv")), index);
  }
}

// A box's metadata file edited where nothing holds it against the plan or the
// files (the sigmas the run measured, the command): the box is made again
// and the index says what the box holds.
class EditedMetadata : public testing::TestWithParam<std::pair<const char *, const char *>> {};

TEST_P(EditedMetadata, IsNotTrusted) {
  TempFolder folder;
  write(folder.file("dlc.toml"), kSet);
  ASSERT_EQ(cases(folder, "dlc.toml --out-dir out -q").status, 0);
  const std::string index = readFile(folder.file("out/dlc.csv"));
  const std::string name = folder.file("out/" + kNames[0] + "_u.json");
  write(name, replaced(readFile(name), GetParam().first, GetParam().second));

  const ProgramResult r = cases(folder, "dlc.toml --out-dir out -q --resume");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, testing::HasSubstr(kNames[0] + ": U 6 m/s"));
  EXPECT_EQ(withoutChecksums(readFile(folder.file("out/dlc.csv"))), withoutChecksums(index));
}

INSTANTIATE_TEST_SUITE_P(Values, EditedMetadata,
                         testing::Values(std::make_pair("\"sigma_u_hub\": ", "\"sigma_u_hub\": 9"),
                                         std::make_pair("\"command\": \"", "\"command\": \"x")),
                         [](const auto &info) {
                           return info.index == 0 ? "Statistics" : "Command";
                         });

INSTANTIATE_TEST_SUITE_P(Cells, EditedIndex, testing::ValuesIn(kIndexEdits),
                         [](const auto &info) { return std::string(info.param.name); });

// A row pointing at a whole box of another folder, with that file's
// checksum, while the set's own box is gone: the box is made again, and the
// index names the file in the set's folder.
class MetadataElsewhere : public testing::TestWithParam<bool> {};

TEST_P(MetadataElsewhere, IsNeverKept) {
  TempFolder folder;
  write(folder.file("dlc.toml"), kSet);
  ASSERT_EQ(cases(folder, "dlc.toml --out-dir out -q").status, 0);
  const std::string index = readFile(folder.file("out/dlc.csv"));
  fs::copy(folder.file("out"), folder.file("other"));
  const std::string name = kNames[2] + "_u.json";
  fs::remove(folder.file("out/" + name));
  const std::string elsewhere = GetParam() ? folder.file("other/" + name) : "../other/" + name;
  write(folder.file("out/dlc.csv"), withCell(index, kNames[2], 18, elsewhere));

  const ProgramResult r = cases(folder, "dlc.toml --out-dir out -q --resume");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, testing::HasSubstr(kNames[2] + ": U 12 m/s"));
  EXPECT_THAT(r.out, testing::HasSubstr(kNames[3] + ": whole from an earlier run, kept"));
  const std::vector<galevox::SetIndexRow> rows = galevox::readSetIndex(folder.file("out/dlc.csv"));
  ASSERT_EQ(rows.size(), kNames.size());
  EXPECT_EQ(rows[2].metadata, name);
  EXPECT_EQ(withoutChecksums(readFile(folder.file("out/dlc.csv"))), withoutChecksums(index));
}

INSTANTIATE_TEST_SUITE_P(Names, MetadataElsewhere, testing::Bool(),
                         [](const auto &info) { return info.param ? "Absolute" : "Relative"; });

// A file of a box replaced by a link to a copy with the same bytes, in the
// set's folder or outside it: a run writes plain files, so the box is made
// again, the link replaced and the copy left alone.
struct LinkCase {
  const char *name;
  const char *file; // of the box's, after its name
  const char *copy; // where its bytes go, from the test's folder
};

void PrintTo(const LinkCase &c, std::ostream *out) {
  *out << c.name;
}

const LinkCase kLinkCases[] = {
    {"MetadataInTheFolder", "_u.json", "out/copy.json"},
    {"ComponentOutside", "_v.bin", "other/copy_v.bin"},
};

class LinkedFile : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkedFile, IsNeverKept) {
  TempFolder folder;
  write(folder.file("dlc.toml"), kSet);
  ASSERT_EQ(cases(folder, "dlc.toml --out-dir out -q").status, 0);
  const std::string name = kNames[1] + GetParam().file;
  const std::string copy = folder.file(GetParam().copy);
  fs::create_directories(fs::path(copy).parent_path());
  fs::rename(folder.file("out/" + name), copy);
  const std::string before = readFile(copy);
  fs::create_symlink(fs::relative(copy, folder.file("out")), folder.file("out/" + name));

  const ProgramResult r = cases(folder, "dlc.toml --out-dir out -q --resume");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, testing::HasSubstr(kNames[1] + ": U 6 m/s"));
  EXPECT_THAT(r.out, testing::HasSubstr(kNames[0] + ": whole from an earlier run, kept"));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder.file("out/" + name))));
  EXPECT_EQ(readFile(copy), before);
}

INSTANTIATE_TEST_SUITE_P(Files, LinkedFile, testing::ValuesIn(kLinkCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Another run holds the set (its lock, taken here as a run takes it): a
// second run stops at once with status 1 and touches nothing.
struct HeldCase {
  const char *name;
  const char *held;    // the index whose lock is held, in out/
  const char *options; // of the second run
  const char *message;
};

void PrintTo(const HeldCase &c, std::ostream *out) {
  *out << c.name;
}

const HeldCase kHeldCases[] = {
    {"Resume", "dlc.csv", "--resume", "out/dlc.csv: another run is making this load-case set now"},
    {"Overwrite", "dlc.csv", "--overwrite",
     "out/dlc.csv: another run is making this load-case set now"},
    // Another load-case file's set in the folder, whose boxes may have these names.
    {"AnotherSetInTheFolder", "other.csv", "--overwrite",
     "out: another run is making a load-case set in this folder now"},
};

class HeldSet : public testing::TestWithParam<HeldCase> {};

TEST_P(HeldSet, ASecondRunStopsAtOnce) {
  TempFolder folder;
  write(folder.file("dlc.toml"), kSet);
  ASSERT_EQ(cases(folder, "dlc.toml --out-dir out -q").status, 0);
  fs::remove(folder.file("out/" + kNames[3] + "_u.json")); // a box to remake
  const galevox::SetIndexWriter held(folder.file("out/" + std::string(GetParam().held)));
  const std::vector<std::pair<std::string, std::size_t>> before = boxFiles(folder.file("out"));
  const std::vector<std::string> names = entries(folder.file("out"));
  const std::string index = readFile(folder.file("out/dlc.csv"));

  const ProgramResult r =
      cases(folder, std::string("dlc.toml --out-dir out -q ") + GetParam().options);
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, testing::HasSubstr(GetParam().message));
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(boxFiles(folder.file("out")), before);
  EXPECT_EQ(entries(folder.file("out")), names) << "hidden files too";
  EXPECT_EQ(readFile(folder.file("out/dlc.csv")), index);
}

INSTANTIATE_TEST_SUITE_P(Options, HeldSet, testing::ValuesIn(kHeldCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The first box cannot be written (a full disk as a file size limit, SIGXFSZ
// ignored): status 1, and the --out-dir the run made is gone.
TEST(FailedSet, RemovesTheFolderItMade) {
  TempFolder folder, streams;
  write(folder.file("dlc.toml"), kSet);
  const std::string command =
      "cd '" + folder.path() + "' && trap '' XFSZ && ulimit -f 4 && '" + GALEVOX_PATH +
      "' cases dlc.toml --out-dir new/deep -q >/dev/null 2>'" + streams.file("err") + "'";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw)) << "ended by a signal";
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  EXPECT_THAT(readFile(streams.file("err")), testing::HasSubstr("cannot write new/deep/"));
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"dlc.toml"});
}

// Interrupted while its first box is half written (the run waits at a test
// pause point after its first file): the run's files, its lock and the folder
// it made go.
class InterruptedSet : public testing::TestWithParam<int> {};

TEST_P(InterruptedSet, RemovesTheFolderItMade) {
  TempFolder folder;
  write(folder.file("dlc.toml"), kSet);
  PausedRun run(GALEVOX_PATH, folder, "file 1",
                {"cases", "dlc.toml", "--out-dir", "new/deep", "--quiet"});
  ASSERT_TRUE(run.paused()) << "the run ended before its pause point";
  bool temporary = false;
  for (const auto &entry : fs::directory_iterator(folder.file("new/deep")))
    temporary = temporary || entry.path().filename().string().find(".tmp") != std::string::npos;
  ASSERT_TRUE(temporary) << "no temporary file of the first box";
  const int status = run.end(GetParam());
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam());
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"dlc.toml"});
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedSet, testing::Values(SIGINT, SIGTERM),
                         [](const auto &info) {
                           return info.param == SIGINT ? "Sigint" : "Sigterm";
                         });

} // namespace
