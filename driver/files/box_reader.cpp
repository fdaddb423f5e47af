#include "driver/files/box_reader.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "driver/files/metadata_file.hpp"
#include "driver/files/sha256.hpp"
#include <optional>
#include <string_view>
#include <system_error>

namespace galevox {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kFloatFieldWidth = 16;
constexpr const char *kFirstLine = "Information about turbulence properties for the files";

[[noreturn]] void fail(const std::string &path, const std::string &what) {
  throw BoxReadError(path + ": " + what);
}

std::vector<std::string> readLines(const std::string &path) {
  std::ifstream in(path);
  if (!in)
    fail(path, "cannot open the info file");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// Reads the text after `label` in line `number` (1-based): a float field of
// 16 characters, or an integer running to the end of the line.
class InfoLines {
public:
  InfoLines(std::string path, std::vector<std::string> lines)
      : path_(std::move(path)), lines_(std::move(lines)) {}

  const std::string &line(int number) const { return lines_[number - 1]; }

  float floatAfter(int number, std::string_view label) const {
    const std::string text = after(number, label).substr(0, kFloatFieldWidth);
    char *end = nullptr;
    errno = 0;
    const float value = std::strtof(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || errno == ERANGE)
      fail(path_, "line " + std::to_string(number) + ": \"" + text + "\" is not a float field");
    return value;
  }

  std::int32_t integerAfter(int number, std::string_view label) const {
    std::string text = after(number, label);
    const std::size_t end = text.find_first_of(' ');
    text = text.substr(0, end);
    char *stop = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &stop, 10);
    if (stop == text.c_str() || *stop != '\0' || errno == ERANGE || value < INT32_MIN ||
        value > INT32_MAX)
      fail(path_, "line " + std::to_string(number) + ": \"" + text + "\" is not an integer");
    return static_cast<std::int32_t>(value);
  }

private:
  std::string after(int number, std::string_view label) const {
    const std::string &text = line(number);
    const std::size_t at = text.find(label);
    if (at == std::string::npos)
      fail(path_, "line " + std::to_string(number) + " lacks \"" + std::string(label) + "\"");
    return text.substr(at + label.size());
  }

  std::string path_;
  std::vector<std::string> lines_;
};

// The info file records the names as the run was given them, relative to the
// run's working folder, which need not be where the box is now. The files of
// a box are the ones beside its info file: a copied folder is read as the
// copy, never as the original the names still point at.
std::string locateComponentFile(const std::string &written, const fs::path &infoFolder) {
  return (infoFolder / fs::path(written).filename()).string();
}

// The bytes of one component, or nothing when they do not fit in 64 bits.
std::optional<std::uint64_t> componentBytes(const RunParameters &p) {
  std::uint64_t bytes = sizeof(float);
  for (const std::int32_t count : {p.pointsLong, p.pointsWide, p.pointsHigh})
    if (__builtin_mul_overflow(bytes, static_cast<std::uint64_t>(count), &bytes))
      return std::nullopt;
  return bytes;
}

// Every file must hold exactly what the grid needs before anything is
// allocated, so that a damaged info file cannot ask for absurd memory.
void checkComponentSizes(const RunParameters &p, const std::string &infoPath) {
  const std::optional<std::uint64_t> needed = componentBytes(p);
  if (!needed)
    fail(infoPath, "the grid is too large to be a box");
  for (const std::string &path : p.fileNames) {
    std::error_code error;
    const std::uintmax_t bytes = fs::file_size(path, error);
    if (error)
      fail(path, "cannot read the component file (" + error.message() + ")");
    if (bytes != *needed)
      fail(path, "holds " + std::to_string(bytes) + " bytes, the info file's grid needs " +
                     std::to_string(*needed));
  }
}

std::vector<float> readComponent(const std::string &path, std::size_t points) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    fail(path, "cannot open the component file");
  // Little-endian float32 on disk, the byte order of the x86-64 host.
  std::vector<float> values(points);
  if (!in.read(reinterpret_cast<char *>(values.data()),
               static_cast<std::streamsize>(points * sizeof(float))))
    fail(path, "read error");
  return values;
}

} // namespace

RunParameters readInfoFile(const std::string &infoPath) {
  std::vector<std::string> lines = readLines(infoPath);
  if (lines.size() < 13 || lines[0] != kFirstLine)
    fail(infoPath,
         "not an info file of a box (13 lines beginning \"" + std::string(kFirstLine) + "\")");
  const InfoLines info(infoPath, std::move(lines));
  const fs::path folder = fs::path(infoPath).parent_path();

  RunParameters p;
  for (int c = 0; c < 3; ++c)
    p.fileNames[c] = locateComponentFile(info.line(2 + c), folder);
  p.alphaEpsilon = info.floatAfter(6, "AlfaEpsilon: ");
  p.L = info.floatAfter(7, "L_scale:     ");
  p.gamma = info.floatAfter(8, "Gamma:       ");
  p.seed = info.integerAfter(9, "Seed nr,:    ");
  p.fieldLength = info.floatAfter(11, "Length box :");
  p.pointsLong = info.integerAfter(11, " Nx :");
  p.fieldWidth = info.floatAfter(12, "Width  box :");
  p.pointsWide = info.integerAfter(12, " Ny :");
  p.fieldHeight = info.floatAfter(13, "Height box :");
  p.pointsHigh = info.integerAfter(13, " Nz :");
  if (p.pointsLong < 1 || p.pointsWide < 1 || p.pointsHigh < 1)
    fail(infoPath, "the grid has no points");
  return p;
}

std::string metadataFileBeside(const std::string &infoPath) {
  const bool txt = infoPath.size() > 4 && infoPath.compare(infoPath.size() - 4, 4, ".txt") == 0;
  return (txt ? infoPath.substr(0, infoPath.size() - 4) : infoPath) + ".json";
}

Box readBox(const std::string &path) {
  const bool fromMetadata = path.size() > 5 && path.compare(path.size() - 5, 5, ".json") == 0;
  std::optional<BoxMetadata> metadata;
  if (fromMetadata) {
    metadata = readMetadataFile(path);
    if (metadata->files.count("info") == 0)
      fail(path, "the metadata file names no info file");
  }
  const std::string infoPath = fromMetadata ? metadata->files.at("info").name : path;
  if (!metadata && fs::exists(metadataFileBeside(infoPath)))
    metadata = readMetadataFile(metadataFileBeside(infoPath));

  Box box;
  box.parameters = readInfoFile(infoPath);
  checkComponentSizes(box.parameters, infoPath);
  static const char *kRoles[3] = {"u", "v", "w"};
  for (int c = 0; c < 3; ++c) {
    const std::string &name = box.parameters.fileNames[c];
    box.components[c] = readComponent(name, pointCount(box.parameters));
    if (!metadata)
      continue;
    const auto recorded = metadata->files.find(kRoles[c]);
    if (recorded == metadata->files.end())
      fail(name, "the metadata file does not list it");
    Sha256 digest;
    digest.update(box.components[c].data(), box.components[c].size() * sizeof(float));
    if (digest.hex() != recorded->second.sha256)
      fail(name, "its SHA-256 differs from the one in the metadata file: the file changed since "
                 "the box was written");
  }
  if (metadata)
    box.parameters.highFrequencyCompensation = metadata->highFrequencyCompensation;
  box.metadata = std::move(metadata);
  return box;
}

} // namespace galevox
