/*
 * Turns a box's metadata JSON into the coordinates, variables and attributes of a dataset.
 * describeDataset parses the text once and hands the same object to axes and globalAttributes, and
 * the latter calls a helper for each optional block that is there. Required keys are read with at
 * and get, so a missing key or text in place of a number throws, and describeDataset turns that
 * into a BoxReadError. ordered_json keeps the keys in their written order, which the
 * galevox_metadata attribute passes on.
 */
#include "driver/formats/dataset_description.hpp"

#include <nlohmann/json.hpp>

#include "driver/base/run_errors.hpp"

namespace galevox {
namespace {

using nlohmann::ordered_json;

// A list of fewer than three entries throws at the missing index; entries past the third are
// ignored.
std::array<double, 3> triple(const ordered_json &values) {
  return {values.at(0).get<double>(), values.at(1).get<double>(), values.at(2).get<double>()};
}

// The class, the category and iref may be null, and their attributes are then left out. The keys
// themselves must still be present, because at throws on an absent one.
void designStandardAttributes(DatasetAttributes &a, const ordered_json &s) {
  a.push_back({"design_standard_model", s.at("model").get<std::string>()});
  for (const char *key : {"turbine_class", "category"})
    if (!s.at(key).is_null())
      a.push_back({std::string("design_standard_") + key, s.at(key).get<std::string>()});
  if (!s.at("iref").is_null())
    a.push_back({"design_standard_iref", s.at("iref").get<double>()});
  for (const char *key : {"hub_speed", "hub_height", "sigma1", "sigma_iso"})
    a.push_back({std::string("design_standard_") + key, s.at(key).get<double>()});
}

// The first five entries are required. The two hub sigmas are tested with contains, so each is
// copied only when the metadata has its key.
void scalingAttributes(DatasetAttributes &a, const ordered_json &s) {
  a.push_back({"scaling_method", s.at("method").get<std::string>()});
  a.push_back({"scaling_targets", triple(s.at("targets"))});
  a.push_back({"scaling_factors", triple(s.at("factors"))});
  a.push_back({"sigma_before", triple(s.at("sigma_before"))});
  a.push_back({"sigma_after", triple(s.at("sigma_after"))});
  // Scaled at the hub: sigma of u there, as InflowWind reads it.
  for (const char *key : {"sigma_u_hub_before", "sigma_u_hub_after"})
    if (s.contains(key))
      a.push_back({key, s.at(key).get<double>()});
}

// All seven keys are required once the block exists. mean_removed is read as text, so a JSON
// boolean there would throw.
void constraintsAttributes(DatasetAttributes &a, const ordered_json &c) {
  a.push_back({"constraints_file", c.at("file").get<std::string>()});
  a.push_back({"constraints_sha256", c.at("sha256").get<std::string>()});
  a.push_back({"constraints_points", c.at("points").get<int>()});
  a.push_back({"constraints_components", c.at("components").get<int>()});
  a.push_back({"constraints_mean_removed", c.at("mean_removed").get<std::string>()});
  a.push_back({"constraints_resampling", c.at("resampling").get<std::string>()});
  a.push_back({"constraints_largest_residual", c.at("largest_residual").get<double>()});
}

// The added sentences begin with a space because they follow the base text directly; a box both
// scaled and constrained gets both, scaling first.
std::string globalComment(bool scaled, bool constrained) {
  std::string comment =
      "Velocity fluctuations without the mean wind, periodic in x, y and z; frozen turbulence "
      "along x, plane 0 first. The lateral index ascends in y: column j holds column ny-1-j of "
      "the raw component files. alfaeps, L and Gamma are the synthesis inputs.";
  if (scaled)
    comment += " The box was scaled: its values are the synthesised ones multiplied by "
               "scaling_factors (u, v, w).";
  if (constrained)
    comment += " The box is constrained: along the x-lines of the constraints_file's points it "
               "holds their series, their means removed (constraints in galevox_metadata).";
  return comment;
}

DatasetAttributes globalAttributes(const ordered_json &m) {
  const ordered_json &grid = m.at("grid");
  const ordered_json &tensor = m.at("tensor");
  const ordered_json &hub = m.at("hub");
  const std::string version = m.at("library").at("version").get<std::string>();
  const std::array<double, 3> spacing = triple(grid.at("spacing"));
  // The value variant has no bool, so high_frequency_compensation is stored as 1 or 0. An unscaled
  // box has a null "scaling", while an unconstrained one has no "constraints" key at all, hence
  // the two different tests here and below.
  DatasetAttributes a = {
      {"Conventions", std::string("CF-1.8")},
      {"title", std::string("Galevox synthetic turbulence box")},
      {"source", "Galevox, library " + version},
      {"comment", globalComment(!m.at("scaling").is_null(), m.contains("constraints"))},
      {"nx", grid.at("n").at(0).get<int>()},
      {"ny", grid.at("n").at(1).get<int>()},
      {"nz", grid.at("n").at(2).get<int>()},
      {"dx", spacing[0]},
      {"dy", spacing[1]},
      {"dz", spacing[2]},
      {"alfaeps", tensor.at("alpha_epsilon").get<double>()},
      {"L", tensor.at("length_scale").get<double>()},
      {"Gamma", tensor.at("gamma").get<double>()},
      {"seed", m.at("seed").get<int>()},
      {"high_frequency_compensation", m.at("high_frequency_compensation").get<bool>() ? 1 : 0},
      {"library_version", version},
      // galevox and its library share one version: the tool that made the box.
      {"tool", "galevox " + version},
  };
  // Without a hub there is no speed to turn x into time, so dt is left out together with the hub
  // values. With planes 2 m apart and 10 m/s, dt is 0.2 s.
  if (!hub.is_null()) {
    const double speed = hub.at("speed").get<double>();
    a.push_back({"hub_speed", speed});
    a.push_back({"hub_height", hub.at("height").get<double>()});
    a.push_back({"shear_exponent", hub.at("shear_exponent").get<double>()});
    a.push_back({"dt", spacing[0] / speed}); // the time between x-planes at the hub speed
  }
  if (!m.at("design_standard").is_null())
    designStandardAttributes(a, m.at("design_standard"));
  if (!m.at("scaling").is_null())
    scalingAttributes(a, m.at("scaling"));
  if (m.contains("constraints"))
    constraintsAttributes(a, m.at("constraints"));
  // Erasing from a copy leaves the caller's object whole. dump(2) writes the rest indented by two
  // spaces, and the push stays last because the header promises this attribute at the end.
  ordered_json withoutFiles = m;
  withoutFiles.erase("files");
  a.push_back({"galevox_metadata", withoutFiles.dump(2)});
  return a;
}

DatasetAttributes axisAttributes(const char *axis, const char *longName,
                                 const std::string &comment) {
  return {{"units", std::string("m")},
          {"axis", std::string(axis)},
          {"long_name", std::string(longName)},
          {"comment", comment}};
}

std::array<DatasetAxis, 3> axes(const ordered_json &m) {
  const ordered_json &grid = m.at("grid");
  const ordered_json &hub = m.at("hub");
  const std::array<double, 3> step = triple(grid.at("spacing"));
  std::array<std::size_t, 3> n{};
  for (std::size_t a = 0; a < 3; ++a)
    n[a] = grid.at("n").at(a).get<std::size_t>();
  // With the hub at 100 m and 33 rows 5 m apart, z starts at 100 - 32 * 5 / 2 = 20 and ends at
  // 180. Without a hub the heights are relative to the bottom row.
  const double zStart = hub.is_null() ? 0.0
                                      : hub.at("height").get<double>() -
                                            static_cast<double>(n[2] - 1) * step[2] / 2.0;
  // Built apart from x and y because it takes one more attribute: positive, by which CF readers
  // tell which way a vertical axis runs.
  DatasetAxis z{
      "z", n[2], zStart, step[2],
      axisAttributes("Z", hub.is_null() ? "height above the bottom row" : "height above ground",
                     hub.is_null() ? "z = k*dz: no hub height was given, so z starts at "
                                     "the grid's bottom row"
                                   : "z = hub height - (nz-1)*dz/2 + k*dz: the grid is "
                                     "centred on the hub")};
  z.attributes.push_back({"positive", std::string("up")});
  // The order x, y, z matches the grid's n and spacing lists. With 32 columns 4 m apart, y runs
  // from -31 * 4 / 2 = -62 to 62, so an even count has no column at 0.
  return {
      DatasetAxis{"x", n[0], 0.0, step[0],
                  axisAttributes("X", "streamwise position",
                                 "x = i*dx; plane i reaches the rotor at t = x / U, plane 0 "
                                 "first")},
      DatasetAxis{"y", n[1], -static_cast<double>(n[1] - 1) * step[1] / 2.0, step[1],
                  axisAttributes("Y", "lateral position",
                                 "y = -(ny-1)*dy/2 + j*dy, centred on 0, ascending (left looking "
                                 "downwind is +y)")},
      z,
  };
}

DatasetVariable velocity(const char *name, const char *longName) {
  return {name, {{"units", std::string("m s-1")}, {"long_name", std::string(longName)}}};
}

} // namespace

DatasetDescription describeDataset(const std::string &metadataText) {
  // ordered_json throws the same exception class as json, so this one catch covers the parsing and
  // the lookups in the helpers.
  try {
    const ordered_json m = ordered_json::parse(metadataText);
    return {axes(m),
            {velocity("uvel", "streamwise velocity fluctuation"),
             velocity("vvel", "lateral velocity fluctuation"),
             velocity("wvel", "vertical velocity fluctuation")},
            globalAttributes(m)};
  } catch (const nlohmann::json::exception &e) {
    throw BoxReadError(std::string("not the metadata of a box (") + e.what() + ")");
  }
}

} // namespace galevox
