/*
 * Turns a finished box's parameters, description and file list into one JSON text, and reads part
 * of such a file back. metadataText() builds the whole document in memory and returns it;
 * readMetadataFile() parses a file, checks its format and version, and then fills a BoxMetadata.
 * Writer and reader meet in the key names, in null for an absent value and in file names relative
 * to the metadata file's folder, so a change to one of these is needed on both sides. The grid,
 * seed and scaling blocks are not read back.
 */
#include "driver/files/metadata_file.hpp"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "driver/base/library_version.hpp"
#include "driver/base/number_text.hpp"
#include "driver/base/run_errors.hpp"
#include "driver/files/box_files.hpp"

namespace galevox {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// Floats are written as the doubles they are, which read back exactly.
ordered_json triple(float x, float y, float z) {
  return ordered_json::array({double(x), double(y), double(z)});
}

ordered_json triple(const std::array<double, 3> &values) {
  return ordered_json::array({values[0], values[1], values[2]});
}

// Works on the text of the paths alone, so nothing has to exist and links are not followed. With
// folder out, out/u.bin gives u.bin. A name with no relative form, such as an absolute name
// against a relative folder, comes back unchanged.
std::string relativeTo(const std::string &folder, const std::string &name) {
  const fs::path relative = fs::path(name).lexically_proximate(folder.empty() ? "." : folder);
  return relative.string();
}

ordered_json axes(const RunParameters &p, const BoxDescription &d) {
  const std::string height =
      d.hub ? "the hub height " + shortestText(d.hub->height) + " m" : "the reference height RefHt";
  const std::string speed =
      d.hub ? "the hub speed " + shortestText(d.hub->speed) + " m/s" : "the mean speed URef";
  const std::array<float, 3> step = spacing(p);
  // The JSON library makes an object of a brace list whose every element is a pair starting with a
  // string, so an added element of another shape would turn the object into an array. The formulas
  // centre the grid: with ny = 4 and dy = 2, Y runs from 3 at j = 0 to -3 at j = 3.
  return {
      {"x",
       {{"points", p.pointsLong},
        {"spacing", double(step[0])},
        {"description", "i is along the mean wind; frozen turbulence at " + speed +
                            ": plane i reaches the rotor at t = i*dx/URef, plane 0 first; "
                            "the box is periodic along x with period nx*dx"}}},
      {"y",
       {{"points", p.pointsWide},
        {"spacing", double(step[1])},
        {"description", "j is lateral; j = 0 is at +Y (left looking downwind): "
                        "Y = (ny-1)*dy/2 - j*dy, centred on Y = 0"}}},
      {"z",
       {{"points", p.pointsHigh},
        {"spacing", double(step[2])},
        {"description", "k is vertical, k = 0 at the bottom: Z = RefHt - (nz-1)*dz/2 + k*dz, "
                        "centred on " +
                            height}}},
  };
}

[[noreturn]] void fail(const std::string &path, const std::string &what) {
  throw BoxReadError(path + ": " + what);
}

} // namespace

std::string metadataFileName(const std::string &uFileName) {
  const std::string info = infoFileName(uFileName);
  // Swaps the last four characters of the info file's name for .json, so this relies on
  // infoFileName() ending in an extension of that length.
  return info.substr(0, info.size() - 4) + ".json";
}

std::string metadataText(const std::string &metadataPath, const RunParameters &p,
                         const BoxDescription &d, const std::vector<BoxFile> &files) {
  const std::string folder = fs::path(metadataPath).parent_path().string();
  ordered_json fileList = ordered_json::object();
  for (const BoxFile &entry : files)
    fileList[entry.role] = {{"name", relativeTo(folder, entry.file.name)},
                            {"bytes", entry.file.bytes},
                            {"sha256", entry.file.sha256}};
  ordered_json designStandard = nullptr;
  if (d.designStandard) {
    const DesignStandard &s = *d.designStandard;
    // An empty class or category becomes null and is read back as an empty string; for the EWM
    // model iref is null and is read back as 0.
    designStandard = {
        {"turbine_class",
         s.turbineClass.empty() ? ordered_json(nullptr) : ordered_json(s.turbineClass)},
        {"category", s.category.empty() ? ordered_json(nullptr) : ordered_json(s.category)},
        {"iref", s.model == "EWM" ? ordered_json(nullptr) : ordered_json(s.iref)},
        {"model", s.model},
        {"hub_speed", s.hubSpeed},
        {"hub_height", s.hubHeight},
        {"sigma1", s.sigma1},
        {"sigma_iso", s.sigmaIso}};
  }
  ordered_json scaling = nullptr;
  if (d.scaling)
    scaling = {
        {"method", d.scaling->method},
        {"targets", triple(d.scaling->targets)},
        {"factors", triple(d.scaling->factors)},
        {"sigma_before", triple(d.scaling->sigmaBefore)},
        {"sigma_after", triple(d.scaling->sigmaAfter)},
        {"applied_to", "every value, so a component's mean is multiplied by its factor too"}};
  ordered_json hub = nullptr;
  if (d.hub)
    hub = {{"speed", d.hub->speed},
           {"height", d.hub->height},
           {"profile", "power law"},
           {"shear_exponent", d.hub->shearExponent}};

  const std::array<float, 3> step = spacing(p);
  const ordered_json metadata = {
      {"format", "galevox-box"},
      {"format_version", kMetadataFormatVersion},
      {"library", {{"version", libraryVersion()}, {"build", "g++ " __VERSION__}}},
      {"grid",
       {{"n", {p.pointsLong, p.pointsWide, p.pointsHigh}},
        {"spacing", triple(step[0], step[1], step[2])},
        {"extent", triple(p.fieldLength, p.fieldWidth, p.fieldHeight)}}},
      {"tensor",
       {{"alpha_epsilon", double(p.alphaEpsilon)},
        {"length_scale", double(p.L)},
        {"gamma", double(p.gamma)}}},
      {"seed", p.seed},
      {"high_frequency_compensation", p.highFrequencyCompensation},
      {"files", fileList},
      {"layout",
       {{"dtype", "float32"}, {"byte_order", "little"}, {"index_order", "x slowest, z fastest"}}},
      {"axes", axes(p, d)},
      {"hub", hub},
      {"design_standard", designStandard},
      {"scaling", scaling},
      {"command", d.command},
  };
  // Strings must be valid UTF-8, as dump() throws on others, and a number that is not finite comes
  // out as null.
  return metadata.dump(2) + "\n";
}

BoxMetadata readMetadataFile(const std::string &path) {
  std::ifstream in(path);
  if (!in)
    fail(path, "cannot open the metadata file");
  BoxMetadata metadata;
  try {
    const nlohmann::json json = nlohmann::json::parse(in);
    if (json.at("format") != "galevox-box")
      fail(path, "not a galevox box metadata file");
    const int version = json.at("format_version").get<int>();
    // An equal or lower version is read by the same code; a newer one is refused before its other
    // fields are looked at.
    if (version > kMetadataFormatVersion)
      fail(path, "format version " + std::to_string(version) + " is newer than this tool reads (" +
                     std::to_string(kMetadataFormatVersion) + ")");
    metadata.highFrequencyCompensation = json.at("high_frequency_compensation").get<bool>();
    BoxDescription &d = metadata.description;
    d.command = json.value("command", "");
    if (const auto hub = json.find("hub"); hub != json.end() && !hub->is_null()) {
      d.hub = Hub{hub->at("speed").get<double>(), hub->at("height").get<double>(),
                  hub->at("shear_exponent").get<double>()};
    }
    if (const auto s = json.find("design_standard"); s != json.end() && !s->is_null()) {
      DesignStandard standard;
      const auto text = [&](const char *key) {
        return s->at(key).is_null() ? std::string() : s->at(key).get<std::string>();
      };
      standard.turbineClass = text("turbine_class");
      standard.category = text("category");
      standard.iref = s->at("iref").is_null() ? 0.0 : s->at("iref").get<double>();
      standard.model = text("model");
      standard.hubSpeed = s->at("hub_speed").get<double>();
      standard.hubHeight = s->at("hub_height").get<double>();
      standard.sigma1 = s->at("sigma1").get<double>();
      standard.sigmaIso = s->at("sigma_iso").get<double>();
      // The tensor block holds these three whether or not there is a design standard, so they are
      // taken from there and not stored twice. They are the run's 32-bit values widened to double.
      standard.lengthScale = json.at("tensor").at("length_scale").get<double>();
      standard.gamma = json.at("tensor").at("gamma").get<double>();
      standard.alphaEpsilon = json.at("tensor").at("alpha_epsilon").get<double>();
      d.designStandard = standard;
    }
    const fs::path folder = fs::path(path).parent_path();
    // Puts back the folder that relativeTo() took off: runs/a.json with u.bin gives runs/u.bin. An
    // absolute name replaces the folder when joined, so it survives unchanged.
    for (const auto &[role, file] : json.at("files").items())
      metadata.files[role] = {(folder / file.at("name").get<std::string>()).string(),
                              file.at("bytes").get<std::uint64_t>(),
                              file.at("sha256").get<std::string>()};
  } catch (const nlohmann::json::exception &e) {
    // Bad syntax, a missing key and a wrong type all end here and leave as a BoxReadError naming
    // the path. The fail() calls inside the block throw that type themselves and pass this handler
    // by.
    fail(path, std::string("not a valid metadata file (") + e.what() + ")");
  }
  return metadata;
}

} // namespace galevox
