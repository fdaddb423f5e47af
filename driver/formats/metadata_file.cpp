/*
 * Writes the JSON record of a box and reads it back with every key it uses checked. On the way
 * out, metadataText joins the run's parameters, the box description and the files' checksums into
 * one ordered object. On the way in, parseMetadata goes through Fields, which turns a missing key
 * or a wrong type into an error with file and key, and keeps the original text.
 * updatedMetadataText and convertedMetadataText start from that kept text, so keys this code does
 * not know survive. describeOneBox compares two such texts without what was measured or who wrote
 * them.
 */
#include "driver/formats/metadata_file.hpp"

#include <climits>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

#include "driver/base/file_reading.hpp"
#include "driver/base/library_version.hpp"
#include "driver/base/name_text.hpp"
#include "driver/base/number_text.hpp"
#include "driver/base/run_errors.hpp"
#include "driver/formats/box_files.hpp"
#include "driver/formats/inflowwind_file.hpp"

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

// The name relative to the folder, also when one of them is absolute and the
// other relative to the working folder: readers take relative names only.
std::string relativeTo(const std::string &folder, const std::string &name) {
  // Both paths are made absolute and normalised first, because lexically_relative gives an empty
  // path for a mix of absolute and relative and does not resolve ".." steps. From the folder
  // "out", the name "out/x/../u.bin" becomes "u.bin". The result depends on the working folder at
  // the time of the call.
  const fs::path base = fs::absolute(folder.empty() ? "." : folder).lexically_normal();
  const fs::path relative = fs::absolute(name).lexically_normal().lexically_relative(base);
  // No relative form exists when the roots differ, such as two drives; the name is then kept as
  // given.
  return relative.empty() ? name : relative.string();
}

// A file's entry in the files list; the netCDF file's says whether its
// variables are deflated, which its size and checksum alone do not tell a
// resumed set.
ordered_json fileEntry(const std::string &folder, const BoxFile &entry, bool netcdfDeflated) {
  ordered_json file = {{"name", relativeTo(folder, entry.file.name)},
                       {"bytes", entry.file.bytes},
                       {"sha256", entry.file.sha256}};
  // Other entries do not get the key at all, whatever the flag says.
  if (entry.role == "netcdf")
    file["deflated"] = netcdfDeflated;
  return file;
}

// The descriptions spell out the box's conventions with its own numbers. With ny = 32 and dy = 4
// m, j = 0 lies at Y = +62 m and j = 31 at -62 m. They quote the hub, so they go stale when the
// hub changes; convertedMetadataText writes them anew for that reason.
ordered_json axes(const RunParameters &p, const BoxDescription &d) {
  // Without a hub the texts fall back to naming the quantity, because the grid has no fixed height
  // or time step yet.
  const std::string height =
      d.hub ? "the hub height " + shortestText(d.hub->height) + " m" : "the reference height RefHt";
  const std::string speed =
      d.hub ? "the hub speed " + shortestText(d.hub->speed) + " m/s" : "the mean speed URef";
  const std::array<float, 3> step = spacing(p);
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

ordered_json hubEntry(const BoxDescription &d) {
  // The key stays in the file with the value null, which optionalObject reads back as no hub.
  if (!d.hub)
    return nullptr;
  return {{"speed", d.hub->speed},
          {"height", d.hub->height},
          {"profile", "power law"},
          {"shear_exponent", d.hub->shearExponent}};
}

ordered_json constraintsEntry(const ConstraintRecord &c) {
  ordered_json means = ordered_json::array();
  for (const std::array<double, 3> &point : c.means) {
    ordered_json values = ordered_json::array();
    // Each point holds room for three means, but only those of the constrained components are
    // written: with one component, a point becomes a list of one number. Reading fills the rest
    // with 0.
    for (int component = 0; component < c.components; ++component)
      values.push_back(point[component]);
    means.push_back(values);
  }
  return {{"file", c.file},
          {"sha256", c.sha256},
          {"points", c.points},
          {"components", c.components},
          {"mean_removed", c.meanRemoved},
          {"means", means},
          {"series_step", c.seriesStep},
          {"box_step", c.boxStep},
          {"resampling", c.resampling},
          {"samples_used", c.samplesUsed},
          {"stretch", c.stretch},
          {"largest_residual", c.largestResidual}};
}

[[noreturn]] void fail(const std::string &path, const std::string &what) {
  throw BoxReadError(path + ": " + what);
}

// A metadata file is a few kilobytes; anything much larger is not one.
constexpr std::uint64_t kMetadataFileLimit = 16u << 20;

// The members of one JSON object of a metadata file, each read with its type
// checked: a number where a whole number belongs (1.9 as a version, 64.5
// points) is refused, never truncated. Errors name the file and the key.
class Fields {
public:
  // The JSON value is held by reference, so the parsed document must outlive each Fields made from
  // it. The last argument is the dotted path of this object, empty at the top.
  Fields(std::string path, const nlohmann::json &json, std::string where)
      : path_(std::move(path)), json_(json), where_(std::move(where)) {}

  const nlohmann::json &json() const { return json_; }

  // A value that is not an object is reported like one that lacks the key, so callers need no test
  // of their own before asking.
  const nlohmann::json &at(const std::string &key) const {
    if (!json_.is_object() || !json_.contains(key))
      fail(path_, "not a valid metadata file: it lacks \"" + name(key) + "\"");
    return json_.at(key);
  }
  // A missing key is an error here, not null: the writer puts the key in even when there is no
  // value.
  bool isNull(const std::string &key) const { return at(key).is_null(); }

  Fields object(const std::string &key) const {
    if (!at(key).is_object())
      refuse(key, "an object");
    return Fields(path_, at(key), name(key));
  }
  // Both a missing key and null mean "none", since the writer uses both: null for hub, design
  // standard and scaling, no key for constraints and statistics. Any other value that is not an
  // object is refused.
  std::optional<Fields> optionalObject(const std::string &key) const {
    if (!json_.contains(key) || json_.at(key).is_null())
      return std::nullopt;
    return object(key);
  }

  double number(const std::string &key) const { return numberOf(at(key), key); }

  std::array<double, 3> triple(const std::string &key) const {
    const nlohmann::json &values = at(key);
    if (!values.is_array() || values.size() != 3)
      refuse(key, "three numbers");
    return {numberOf(values[0], key), numberOf(values[1], key), numberOf(values[2], key)};
  }

  std::int32_t int32(const std::string &key) const {
    const nlohmann::json &value = at(key);
    // The type is tested before the range, because a JSON number compares by value: 64.0 lies in
    // the range but is not a whole number by type. 3000000000 passes the type test and fails the
    // range.
    if (!value.is_number_integer() || value < INT32_MIN || value > INT32_MAX)
      refuse(key, "a whole number from -2147483648 to 2147483647");
    return value.get<std::int32_t>();
  }

  std::uint64_t count(const std::string &key) const {
    const nlohmann::json &value = at(key);
    if (!value.is_number_integer() || value < 0)
      refuse(key, "a whole number of 0 or more");
    return value.get<std::uint64_t>();
  }

  // Three whole numbers of at least 1, each an int32.
  std::array<std::int32_t, 3> counts(const std::string &key) const {
    const nlohmann::json &values = at(key);
    if (!values.is_array() || values.size() != 3)
      refuse(key, "three whole numbers");
    std::array<std::int32_t, 3> result{};
    for (int i = 0; i < 3; ++i) {
      // The range is checked on the JSON value, before the conversion to 32 bits could change it.
      // A count of 0 is refused too, as a grid has at least one point on each axis.
      if (!values[i].is_number_integer() || values[i] < 1 || values[i] > INT32_MAX)
        refuse(key, "three whole numbers of at least 1");
      result[i] = values[i].get<std::int32_t>();
    }
    return result;
  }

  bool boolean(const std::string &key) const {
    if (!at(key).is_boolean())
      refuse(key, "true or false");
    return at(key).get<bool>();
  }

  std::string text(const std::string &key) const {
    if (!at(key).is_string())
      refuse(key, "a string");
    return at(key).get<std::string>();
  }
  std::string optionalText(const std::string &key) const {
    // Missing and null both give an empty string, the reverse of how metadataText writes an empty
    // class or category as null. A number or a list still ends in text's refusal.
    return !json_.contains(key) || json_.at(key).is_null() ? std::string() : text(key);
  }

  // Looks the key up again to quote what the file holds, so one bad element of an array is
  // reported with the whole array. The key must therefore belong to this object.
  [[noreturn]] void refuse(const std::string &key, const std::string &expected) const {
    fail(path_, "not a valid metadata file: \"" + name(key) + "\" is " + at(key).dump() + ", not " +
                    expected);
  }

private:
  std::string name(const std::string &key) const {
    // Gives "seed" at the top level and "grid.n" inside the grid, so a message points to one place
    // in the file.
    return where_.empty() ? key : where_ + "." + key;
  }

  double numberOf(const nlohmann::json &value, const std::string &key) const {
    if (!value.is_number() || !std::isfinite(value.get<double>()))
      refuse(key, "finite numbers");
    return value.get<double>();
  }

  std::string path_;
  const nlohmann::json &json_;
  std::string where_;
};

// The hub as a run records it: a speed and height above 0 that InflowWind's
// 32-bit numbers hold, an exponent of 0 or more. An edited hub would time the
// planes and place a constrained box's series where no run could.
Hub recordedHub(const Fields &hub) {
  const Hub h{hub.number("speed"), hub.number("height"), hub.number("shear_exponent")};
  // The same test that guards the InflowWind input file, so a hub read from here can also be
  // written there.
  for (const auto &[key, value] : {std::pair{"speed", h.speed}, std::pair{"height", h.height}})
    if (!readableHubValue(value))
      hub.refuse(key, "a number above 0 that 32-bit floats hold");
  // An exponent of 0 is accepted: it means the same mean speed at all heights.
  if (!(h.shearExponent >= 0.0 && readableExponent(h.shearExponent)))
    hub.refuse("shear_exponent", "a number of 0 or more that 32-bit floats hold");
  return h;
}

// Only the versions this tool reads, as JSON integers: 1.9, 1.0 or
// 4294967297 are not version 1.
void checkVersion(const std::string &path, const nlohmann::json &version) {
  // The type test is needed because the JSON library compares numbers by value, so 1.0 would equal
  // 1.
  if (version.is_number_integer() && version == kMetadataFormatVersion)
    return;
  // A newer version gets its own message, which tells the user that the tool is too old and not
  // that the file is broken.
  if (version.is_number_integer() && version > kMetadataFormatVersion)
    fail(path, "format version " + version.dump() + " is newer than this tool reads (" +
                   std::to_string(kMetadataFormatVersion) + ")");
  fail(path, "format_version " + version.dump() + " is not a version this tool reads (it reads " +
                 std::to_string(kMetadataFormatVersion) + ")");
}

ScalingRecord scalingRecord(const Fields &scaling) {
  ScalingRecord record;
  record.method = scaling.text("method");
  // The method is checked first because it decides below whether the two hub deviations must be
  // there.
  if (record.method != "sigma1" && record.method != "sigma1_hub" &&
      record.method != "per_component")
    scaling.refuse("method", "\"sigma1\", \"sigma1_hub\" or \"per_component\"");
  record.targets = scaling.triple("targets");
  record.factors = scaling.triple("factors");
  record.sigmaBefore = scaling.triple("sigma_before");
  record.sigmaAfter = scaling.triple("sigma_after");
  // triple has already made sure that the factors are finite; here 0 and negative ones are
  // refused.
  for (const double factor : record.factors)
    if (!(factor > 0.0))
      scaling.refuse("factors", "three numbers above 0");
  // Mirrors metadataText, which writes these two keys for this method only; for the others the
  // record keeps its defaults.
  if (record.method == "sigma1_hub") {
    record.hubSigmaUBefore = scaling.number("sigma_u_hub_before");
    record.hubSigmaUAfter = scaling.number("sigma_u_hub_after");
  }
  return record;
}

ConstraintRecord constraintRecord(const Fields &c) {
  ConstraintRecord record;
  record.file = c.text("file");
  record.sha256 = c.text("sha256");
  record.points = c.int32("points");
  record.components = c.int32("components");
  // Comes before the means, whose list is measured against this number: cast to an unsigned size,
  // a negative count would become a huge one.
  if (record.points < 1)
    c.refuse("points", "a whole number of at least 1");
  // The upper limit also keeps the loop below inside the three places of each point's array.
  if (record.components < 1 || record.components > 3)
    c.refuse("components", "1, 2 or 3");
  record.meanRemoved = c.text("mean_removed");
  const nlohmann::json &means = c.at("means");
  // Five points with two components need five lists of two numbers each; a list too long is
  // refused like one too short.
  if (!means.is_array() || means.size() != static_cast<std::size_t>(record.points))
    c.refuse("means", "one list of means per point");
  for (const nlohmann::json &point : means) {
    if (!point.is_array() || point.size() != static_cast<std::size_t>(record.components))
      c.refuse("means", "one mean per component of each point");
    // Components that are not constrained keep a mean of 0.
    std::array<double, 3> values{};
    for (int component = 0; component < record.components; ++component) {
      if (!point[component].is_number() || !std::isfinite(point[component].get<double>()))
        c.refuse("means", "finite numbers");
      values[component] = point[component].get<double>();
    }
    record.means.push_back(values);
  }
  record.seriesStep = c.number("series_step");
  record.boxStep = c.number("box_step");
  record.resampling = c.text("resampling");
  record.samplesUsed = static_cast<std::int64_t>(c.count("samples_used"));
  record.stretch = c.number("stretch");
  record.largestResidual = c.number("largest_residual");
  return record;
}

// A name in the files list: relative to the metadata file's folder, in normal
// form (no ".", no "a/../b", no doubled "/"), naming a file. Every file named
// after the u file (the u file itself, info, inflowwind, bts, netcdf) lies
// beside the metadata file, as the writer puts them; v and w may lie in other
// folders, which readBox holds against the info file's record of them.
void checkFileName(const std::string &path, const std::string &role, const std::string &name) {
  const fs::path file(name);
  const std::string where = "files." + role + ".name \"" + name + "\"";
  if (name.empty() || hasControlCharacter(name))
    fail(path, where + " is not a file name");
  // Tested before the normal form, so that an absolute name gets the message that fits it.
  if (file.has_root_path())
    fail(path, where + " is absolute; a box's files are named relative to its metadata file");
  // A name must equal its own normal form: "a/../v.bin" normalises to "v.bin" and is refused.
  // "../v.bin" is already normal and passes here, which lets v and w lie in other folders. The
  // tests on the last part catch names that end in "/" or "..", which are normal but name a
  // folder.
  if (file.lexically_normal().string() != name || file.filename().empty() ||
      file.filename() == "." || file.filename() == "..")
    fail(path, where + " is not a plain relative file name (no \".\" or \"..\" steps between "
                       "folders, no doubled \"/\")");
  // Roles other than v and w, including ones this code does not know, must have no folder part.
  const bool component = role == "v" || role == "w";
  if (!component && file.has_parent_path())
    fail(path, where + " lies outside the metadata file's folder; the " + role +
                   " file of a box is beside its metadata file");
}

} // namespace

std::string metadataFileName(const std::string &uFileName) {
  // The last four characters are cut off as the extension, so a change to the ending infoFileName
  // gives must be matched here.
  const std::string info = infoFileName(uFileName);
  return info.substr(0, info.size() - 4) + ".json";
}

std::string metadataText(const std::string &metadataPath, const RunParameters &p,
                         const BoxDescription &d, const std::vector<BoxFile> &files,
                         bool netcdfDeflated) {
  // File names are recorded relative to this folder, so a box can be moved as a whole without
  // editing its metadata.
  const std::string folder = fs::path(metadataPath).parent_path().string();
  ordered_json fileList = ordered_json::object();
  // The role is the key: a second file with the same role would replace the first.
  for (const BoxFile &entry : files)
    fileList[entry.role] = fileEntry(folder, entry, netcdfDeflated);
  ordered_json designStandard = nullptr;
  if (d.designStandard) {
    const DesignStandard &s = *d.designStandard;
    // An empty class or category and the Iref of an EWM box are written as null, not as "" or 0
    // that could be taken for values. The tensor's parameters are left out, since the tensor entry
    // holds them and the reader copies them from there.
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
  if (d.scaling) {
    scaling = {{"method", d.scaling->method},
               {"targets", triple(d.scaling->targets)},
               {"factors", triple(d.scaling->factors)},
               {"sigma_before", triple(d.scaling->sigmaBefore)},
               {"sigma_after", triple(d.scaling->sigmaAfter)}};
    // These two keys are added after the common ones, which places them before "applied_to" in the
    // ordered object.
    if (d.scaling->method == "sigma1_hub") {
      scaling["sigma_u_hub_before"] = d.scaling->hubSigmaUBefore;
      scaling["sigma_u_hub_after"] = d.scaling->hubSigmaUAfter;
    }
    scaling["applied_to"] = "every value, so a component's mean is multiplied by its factor too";
  }
  const std::array<float, 3> step = spacing(p);
  // In the JSON library a braced list becomes an object when all its elements are pairs that begin
  // with a string, and an array otherwise. That is why "n" comes out as an array of three and
  // "tensor" as an object. The keys keep the order written here.
  ordered_json metadata = {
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
      {"hub", hubEntry(d)},
      {"design_standard", designStandard},
      {"scaling", scaling},
  };
  // Only a constrained box has the entry: unconstrained files stay as they were.
  if (d.constraints)
    metadata["constraints"] = constraintsEntry(*d.constraints);
  // Left out when the box was not measured, and not written as null.
  if (d.statistics)
    metadata["statistics"] = {{"sigma", triple(d.statistics->sigma)},
                              {"sigma_u_hub", d.statistics->sigmaUHub}};
  metadata["command"] = d.command;
  // The two functions that rewrite a file use the same indent and final line break, so entries
  // they do not touch keep their form.
  return metadata.dump(2) + "\n";
}

namespace {

// The checks of readMetadataFile on `text`, the files listed or not.
BoxMetadata parseMetadata(const std::string &path, std::string text, bool listsFiles) {
  BoxMetadata metadata;
  metadata.path = path;
  // Kept word for word, as the functions that rewrite the metadata parse it again.
  metadata.text = std::move(text);
  nlohmann::json json;
  try {
    json = nlohmann::json::parse(metadata.text);
  } catch (const nlohmann::json::exception &e) {
    fail(path, std::string("not a metadata file of a box: not JSON (") + e.what() + ")");
  }
  // Refers to the local document above, which lives until the function returns; what goes into the
  // result is copied out of it.
  const Fields top(path, json, "");
  // The format comes first and the version second, before other keys are asked for. A foreign JSON
  // file or a newer version is thus reported as such and not as lacking some key.
  if (!json.is_object() || !json.contains("format") || json["format"] != "galevox-box")
    fail(path, "not a metadata file of a box (its \"format\" is not \"galevox-box\")");
  checkVersion(path, top.at("format_version"));
  try {
    const Fields grid = top.object("grid");
    metadata.points = grid.counts("n");
    metadata.spacing = grid.triple("spacing");
    metadata.extent = grid.triple("extent");
    const Fields tensor = top.object("tensor");
    metadata.alphaEpsilon = tensor.number("alpha_epsilon");
    metadata.L = tensor.number("length_scale");
    metadata.gamma = tensor.number("gamma");
    metadata.seed = top.int32("seed");
    metadata.highFrequencyCompensation = top.boolean("high_frequency_compensation");
    BoxDescription &d = metadata.description;
    d.command = top.optionalText("command");
    if (const auto hub = top.optionalObject("hub"))
      d.hub = recordedHub(*hub);
    if (const auto s = top.optionalObject("design_standard")) {
      DesignStandard standard;
      standard.turbineClass = s->optionalText("turbine_class");
      standard.category = s->optionalText("category");
      standard.iref = s->isNull("iref") ? 0.0 : s->number("iref");
      standard.model = s->text("model");
      standard.hubSpeed = s->number("hub_speed");
      standard.hubHeight = s->number("hub_height");
      standard.sigma1 = s->number("sigma1");
      standard.sigmaIso = s->number("sigma_iso");
      // Copied from the tensor entry, as the design standard's own entry does not record them.
      standard.lengthScale = metadata.L;
      standard.gamma = metadata.gamma;
      standard.alphaEpsilon = metadata.alphaEpsilon;
      d.designStandard = standard;
    }
    if (const auto scaling = top.optionalObject("scaling"))
      d.scaling = scalingRecord(*scaling);
    if (const auto constraints = top.optionalObject("constraints"))
      d.constraints = constraintRecord(*constraints);
    if (const auto statistics = top.optionalObject("statistics"))
      d.statistics = BoxStatistics{statistics->triple("sigma"), statistics->number("sigma_u_hub")};
    // Metadata held inside a dataset returns here: its files entry, if it has one, is neither
    // needed nor checked.
    if (!listsFiles)
      return metadata;
    const Fields files = top.object("files");
    const fs::path folder = fs::path(path).parent_path();
    for (const auto &[role, entry] : files.json().items()) {
      const Fields file = files.object(role);
      const std::string name = file.text("name");
      // Has to precede the join with the folder below: joining an absolute name would drop the
      // folder and point elsewhere.
      checkFileName(path, role, name);
      const std::string sha256 = file.text("sha256");
      // 256 bits make 64 hex digits; capital letters are refused.
      if (sha256.size() != 64 || sha256.find_first_not_of("0123456789abcdef") != std::string::npos)
        fail(path, "files." + role + ".sha256 is not a SHA-256 in lower-case hex");
      // The recorded name becomes a path that can be opened from the working folder: "u.bin"
      // listed in "out/box.json" gives "out/u.bin".
      metadata.files[role] = {(folder / name).lexically_normal().string(), file.count("bytes"),
                              sha256};
    }
  } catch (const nlohmann::json::exception &e) {
    fail(path, std::string("not a valid metadata file (") + e.what() + ")");
  }
  return metadata;
}

} // namespace

BoxMetadata readMetadataFile(const std::string &path) {
  return parseMetadata(path, readSmallFile(path, "the metadata file", kMetadataFileLimit), true);
}

BoxMetadata datasetMetadata(const std::string &source, const std::string &text) {
  // The text is already in memory here, so the 16 MiB limit that readMetadataFile hands to
  // readSmallFile is applied by hand. The source stands in for the path in messages and in the
  // result.
  if (text.size() > kMetadataFileLimit)
    fail(source, "holds " + std::to_string(text.size()) +
                     " bytes, more than the metadata of a box (at most " +
                     std::to_string(kMetadataFileLimit) + ")");
  return parseMetadata(source, text, false);
}

bool describeOneBox(const std::string &a, const std::string &b) {
  // Who made the box and what the run measured of it: not what the box is.
  const auto essence = [](const std::string &text) {
    // Parsing with exceptions off gives a discarded value for bad JSON, which is not an object and
    // so ends as null.
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object())
      return nlohmann::json();
    for (const char *key : {"library", "command", "statistics"})
      json.erase(key);
    if (json.contains("files") && json["files"].is_object())
      for (auto &entry : json["files"])
        if (entry.is_object()) {
          // Size and checksum go, but the role, the name and the deflate flag stay, so boxes
          // written under different file names do not match.
          entry.erase("bytes");
          entry.erase("sha256");
        }
    if (json.contains("scaling") && json["scaling"].is_object()) {
      nlohmann::json &scaling = json["scaling"];
      // What the scaling measured is dropped, while its method remains part of the comparison.
      for (const char *key :
           {"factors", "sigma_before", "sigma_after", "sigma_u_hub_before", "sigma_u_hub_after"})
        scaling.erase(key);
      // With a target for each component the targets are the request itself, so they must agree.
      // For the other methods sigma1 is still compared through the design standard.
      if (scaling["method"] != "per_component") // the targets follow from sigma1
        scaling.erase("targets");
    }
    if (json.contains("constraints") && json["constraints"].is_object())
      json["constraints"].erase("largest_residual");
    return json;
  };
  const nlohmann::json first = essence(a);
  // Two unreadable texts would both come out as null and compare equal; the first test makes the
  // answer false. The order of keys does not matter, as this JSON type keeps its keys sorted.
  return !first.is_null() && first == essence(b);
}

std::string updatedMetadataText(const BoxMetadata &metadata, const std::vector<BoxFile> &files,
                                bool netcdfDeflated) {
  // Parsed as ordered JSON, so the keys keep the order of the file.
  ordered_json json = ordered_json::parse(metadata.text);
  const std::string folder = fs::path(metadata.path).parent_path().string();
  // An entry with a known role is replaced where it stands and a new role is added at the end;
  // files not passed in keep their entries.
  for (const BoxFile &entry : files)
    json["files"][entry.role] = fileEntry(folder, entry, netcdfDeflated);
  return json.dump(2) + "\n";
}

std::string convertedMetadataText(const BoxMetadata &source, const RunParameters &p,
                                  const BoxDescription &d) {
  ordered_json json = ordered_json::parse(source.text);
  // The axes' descriptions quote the hub's speed and height, so the two entries are replaced
  // together. Everything else stays as in the source, the files list included, which
  // updatedMetadataText can change.
  json["axes"] = axes(p, d);
  json["hub"] = hubEntry(d);
  return json.dump(2) + "\n";
}

} // namespace galevox
