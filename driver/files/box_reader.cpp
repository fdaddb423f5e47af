#include "driver/files/box_reader.hpp"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <new>

#include "driver/base/allocation.hpp"
#include "driver/base/file_reading.hpp"
#include "driver/base/number_text.hpp"
#include "driver/base/sha256.hpp"
#include "driver/formats/box_files.hpp"
#include "driver/formats/info_labels.hpp"
#include "driver/formats/metadata_file.hpp"

namespace galevox {
namespace {

namespace fs = std::filesystem;

constexpr const char *kRoles[3] = {"u", "v", "w"};
// 13 lines with three file names of at most PATH_MAX each fit easily.
constexpr std::uint64_t kInfoFileLimit = 1u << 20;

// Being [[noreturn]], it lets callers go on without an else: after a failed lookup, for instance,
// the iterator on the next line is known to be valid.
[[noreturn]] void fail(const std::string &path, const std::string &what) {
  throw BoxReadError(path + ": " + what);
}

// Makes two spellings of a path comparable, e.g. "a/./x_u.txt" and "a/x_u.txt". It works on the
// text alone: links are not followed and a relative path does not become absolute.
std::string normal(const std::string &path) {
  return fs::path(path).lexically_normal().string();
}

// The shortest text that reads back as this float: 0.2, not 0.200000003.
std::string floatText(float value) {
  // 32 characters hold the shortest form of any float, so to_chars cannot run out of room. It
  // writes no terminating zero, hence the string is built up to the returned end pointer.
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// A recorded double as the float it holds (0.2), or said to hold none: its
// shortest text may be the float's (1.01 for 1.01f, which is 1.0099999904...).
std::string recordedText(double value) {
  const float asFloat = static_cast<float>(value);
  return double(asFloat) == value ? floatText(asFloat)
                                  : shortestText(value) + ", which is no 32-bit float";
}

// Where the component recorded as `written` is now. The info file records
// the names as the run was given them, relative to the run's working folder
// (or absolute); the info file was written beside the u file, in the folder
// of the recorded u name. A component's place relative to that folder is its
// place relative to the info file, wherever the box's folder is now.
std::string placeComponent(const std::string &infoPath, int c, const std::string &written,
                           const std::string &writtenU) {
  const std::string where = "line " + std::to_string(info::kFirstNameLine + c) + ": the " +
                            kRoles[c] + " file \"" + written + "\"";
  const fs::path name = fs::path(written).lexically_normal();
  if (written.empty() || name.filename().empty() || name.filename() == "." ||
      name.filename() == "..")
    fail(infoPath, where + " is not a file name");
  const fs::path u(writtenU);
  if (name.is_absolute() != u.is_absolute())
    fail(infoPath, where + " and the u file \"" + writtenU +
                       "\" are named one absolutely and one relative to the run's folder, so "
                       "where it lies beside the info file cannot be told");
  const fs::path relative = name.lexically_relative(u.lexically_normal().parent_path());
  if (relative.empty())
    fail(infoPath,
         where + " lies where its place beside the u file \"" + writtenU + "\" cannot be told");
  const fs::path folder = fs::path(infoPath).parent_path();
  return (folder.empty() ? relative : folder / relative).lexically_normal().string();
}

// What readInfo gets from one read of the file. The size and hash are those of the very text that
// was parsed, so checkInfoChecksum need not read the file again.
struct InfoFile {
  RunParameters parameters;
  std::uint64_t bytes = 0;
  std::string sha256;
};

InfoFile readInfo(const std::string &infoPath) {
  const std::string text = readSmallFile(infoPath, "the info file", kInfoFileLimit);
  const InfoFileText decoded(infoPath, text);

  InfoFile file;
  file.bytes = text.size();
  Sha256 digest;
  digest.update(text.data(), text.size());
  file.sha256 = digest.hex();
  const std::array<std::string, 3> written = decoded.fileNames();
  std::array<std::string, 3> placed;
  for (int c = 0; c < 3; ++c)
    placed[c] = placeComponent(infoPath, c, written[c], written[0]);
  file.parameters = decoded.values();
  file.parameters.fileNames = placed;
  return file;
}

// The metadata file must be this box's: the one beside the info file, listing
// this info file. One that lists another is another box's (copied or renamed),
// whatever its checksums say.
void checkSameBox(const std::string &infoPath, const BoxMetadata &m) {
  const auto info = m.files.find("info");
  if (info == m.files.end())
    fail(m.path, "lists no info file: the box was written without its raw files (its formats "
                 "did not include raw) and cannot be read back");
  if (normal(info->second.name) != normal(infoPath))
    fail(m.path, "lists the info file " + info->second.name + ", not " + infoPath +
                     ": it is the metadata file of another box");
  if (normal(metadataFileBeside(infoPath)) != normal(m.path))
    fail(m.path, "lists the info file " + infoPath + ", whose metadata file is " +
                     metadataFileBeside(infoPath) +
                     ": this one was renamed or copied from another box");
}

// The grid, tensor and seed of the metadata file must be the info file's:
// the floats as the library received them, exactly.
void checkSameParameters(const std::string &infoPath, const RunParameters &p,
                         const BoxMetadata &m) {
  const auto differ = [&](int line, const std::string &infoLabel, const std::string &infoValue,
                          const std::string &key, const std::string &recorded) {
    fail(infoPath, "line " + std::to_string(line) + ": " + infoLabel + " " + infoValue +
                       ", but the metadata file " + m.path + " records " + key + " " + recorded +
                       ": one of the two files was edited, or they are of different boxes");
  };
  const std::int32_t points[3] = {p.pointsLong, p.pointsWide, p.pointsHigh};
  const float extents[3] = {p.fieldLength, p.fieldWidth, p.fieldHeight};
  const std::array<float, 3> steps = spacing(p);
  for (int a = 0; a < 3; ++a) {
    const info::AxisLabels &axis = info::kAxes[a];
    const std::string index = "[" + std::to_string(a) + "]";
    if (points[a] != m.points[a])
      differ(axis.line, axis.pointsName, std::to_string(points[a]), "grid.n" + index,
             std::to_string(m.points[a]));
    if (double(extents[a]) != m.extent[a])
      differ(axis.line, axis.extentName, floatText(extents[a]), "grid.extent" + index,
             recordedText(m.extent[a]));
    if (double(steps[a]) != m.spacing[a])
      differ(axis.line,
             std::string(axis.spacingName) + " (" + axis.extentName + " / " + axis.pointsName + ")",
             floatText(steps[a]), "grid.spacing" + index, recordedText(m.spacing[a]));
  }
  const struct {
    const info::ValueLabel &label;
    float value;
    const char *key;
    double recorded;
  } tensor[3] = {{info::kAlphaEpsilon, p.alphaEpsilon, "tensor.alpha_epsilon", m.alphaEpsilon},
                 {info::kLengthScale, p.L, "tensor.length_scale", m.L},
                 {info::kGamma, p.gamma, "tensor.gamma", m.gamma}};
  for (const auto &t : tensor)
    if (double(t.value) != t.recorded)
      differ(t.label.line, t.label.name, floatText(t.value), t.key, recordedText(t.recorded));
  if (p.seed != m.seed)
    differ(info::kSeed.line, info::kSeed.name, std::to_string(p.seed), "seed",
           std::to_string(m.seed));
}

// Called after checkSameParameters so that an edited value is reported by its line and key. What
// is left for this check is any other change to the text, such as altered spacing.
void checkInfoChecksum(const std::string &infoPath, const InfoFile &info, const BoxMetadata &m) {
  const WrittenFile &recorded = m.files.at("info");
  if (info.bytes != recorded.bytes || info.sha256 != recorded.sha256)
    fail(infoPath, "its size or SHA-256 differs from the one the metadata file " + m.path +
                       " records: the info file was edited since the box was written");
}

// The metadata file lists the component files the info file names, each of
// the size the grid needs.
void checkSameComponents(const std::string &infoPath, const RunParameters &p, const BoxMetadata &m,
                         std::uint64_t needed) {
  // Passing this loop guarantees that the metadata has entries for u, v and w, which
  // checkComponentChecksum relies on.
  for (int c = 0; c < 3; ++c) {
    const auto listed = m.files.find(kRoles[c]);
    if (listed == m.files.end())
      fail(m.path, std::string("lists no ") + kRoles[c] + " file");
    if (normal(listed->second.name) != normal(p.fileNames[c]))
      fail(m.path, std::string("lists the ") + kRoles[c] + " file " + listed->second.name +
                       ", but the info file " + infoPath + " names " + p.fileNames[c] +
                       ": one of the two files was edited");
    if (listed->second.bytes != needed)
      fail(m.path, std::string("records ") + std::to_string(listed->second.bytes) +
                       " bytes for the " + kRoles[c] + " file, the grid needs " +
                       std::to_string(needed));
  }
}

// Every file must hold exactly what the grid needs before anything is
// allocated, so that a damaged info file cannot ask for absurd memory.
void checkComponentSizes(const RunParameters &p, std::uint64_t needed) {
  for (int c = 0; c < 3; ++c) {
    const std::string &path = p.fileNames[c];
    const std::uint64_t bytes = fileBytes(path, std::string("the ") + kRoles[c] + " file");
    if (bytes != needed)
      fail(path, "holds " + std::to_string(bytes) + " bytes, the info file's grid needs " +
                     std::to_string(needed));
  }
}

// What is wrong with component c whose SHA-256 is `sha256`: the content of
// another of the box's components, or a changed file.
void checkComponentChecksum(const BoxOnDisk &box, int c, const std::string &sha256) {
  // Without a metadata file there is no recorded hash, and the content is accepted on its size
  // alone.
  if (!box.metadata)
    return;
  const std::map<std::string, WrittenFile> &files = box.metadata->files;
  if (sha256 == files.at(kRoles[c]).sha256)
    return;
  const std::string &path = box.parameters.fileNames[c];
  // The loop may include c itself, whose hash is already known not to match. A hit on another role
  // means the files were swapped, which gets its own message.
  for (int other = 0; other < 3; ++other)
    if (sha256 == files.at(kRoles[other]).sha256)
      fail(path, std::string("holds the box's ") + kRoles[other] + " component, not its " +
                     kRoles[c] + " component (by the SHA-256 the metadata file " +
                     box.metadata->path + " records)");
  fail(path, "its SHA-256 differs from the one the metadata file " + box.metadata->path +
                 " records: the file changed since the box was written");
}

BoxOnDisk findBox(const std::string &path) {
  const bool fromMetadata = path.size() > 5 && path.compare(path.size() - 5, 5, ".json") == 0;
  BoxOnDisk box;
  if (fromMetadata) {
    box.metadata = readMetadataFile(path);
    const auto info = box.metadata->files.find("info");
    if (info == box.metadata->files.end())
      checkSameBox(path, *box.metadata); // says what is missing
    box.infoFile = info->second.name;
  } else {
    box.infoFile = path;
  }
  const InfoFile info = readInfo(box.infoFile);
  box.parameters = info.parameters;
  if (!box.metadata) {
    const std::string beside = metadataFileBeside(box.infoFile);
    std::error_code error;
    if (fs::exists(beside, error) || error)
      box.metadata = readMetadataFile(beside);
  }
  const std::optional<std::uint64_t> needed = componentFileBytes(box.parameters);
  if (!needed)
    fail(box.infoFile, "the grid is too large to be a box");
  if (box.metadata) {
    const BoxMetadata &m = *box.metadata;
    checkSameBox(box.infoFile, m);
    checkSameParameters(box.infoFile, box.parameters, m);
    checkInfoChecksum(box.infoFile, info, m);
    checkSameComponents(box.infoFile, box.parameters, m, *needed);
    box.parameters.highFrequencyCompensation = m.highFrequencyCompensation;
  }
  checkComponentSizes(box.parameters, *needed);
  return box;
}

} // namespace

RunParameters readInfoFile(const std::string &infoPath) {
  return readInfo(infoPath).parameters;
}

std::string metadataFileBeside(const std::string &infoPath) {
  // "x_u.txt" gives "x_u.json". Any other name is kept whole: "box" gives "box.json".
  const bool txt = infoPath.size() > 4 && infoPath.compare(infoPath.size() - 4, 4, ".txt") == 0;
  return (txt ? infoPath.substr(0, infoPath.size() - 4) : infoPath) + ".json";
}

BoxOnDisk checkBox(const std::string &path) {
  BoxOnDisk box = findBox(path);
  if (!box.metadata)
    return box;
  for (int c = 0; c < 3; ++c)
    checkComponentChecksum(
        box, c,
        fileDigest(box.parameters.fileNames[c], std::string("the ") + kRoles[c] + " file").sha256);
  return box;
}

Box readBox(const std::string &path) {
  BoxOnDisk found = findBox(path);
  Box box;
  const std::size_t points = pointCount(found.parameters);
  try {
    for (std::vector<float> &values : box.components)
      values.resize(points);
  } catch (const std::bad_alloc &) {
    throw MemoryError(path + ": " +
                      allocationFailure("box's components", 12.0L * points, "12·nx·ny·nz").what());
  }
  for (int c = 0; c < 3; ++c) {
    // Little-endian float32 on disk, the byte order of the x86-64 host.
    std::vector<float> &values = box.components[c];
    FileReader(found.parameters.fileNames[c], std::string("the ") + kRoles[c] + " file")
        .read(values.data(), points * sizeof(float));
    if (found.metadata) {
      Sha256 digest;
      digest.update(values.data(), points * sizeof(float));
      checkComponentChecksum(found, c, digest.hex());
    }
  }
  box.infoFile = std::move(found.infoFile);
  box.parameters = std::move(found.parameters);
  box.metadata = std::move(found.metadata);
  return box;
}

} // namespace galevox
