/*
 * Settles optional user inputs into the hub, scaling and output formats of a run, and tells
 * whether a list of seeds would repeat a box. The hub and the scaling both depend on the derived
 * design standard, when there is one: it supplies the hub speed and height, and the sigma1 that u
 * can be scaled to. Contradictory or incomplete combinations are refused with an InputError naming
 * the field to change.
 */
#include "driver/plan/run_inputs.hpp"

#include <cmath>
#include <set>

#include "driver/base/number_text.hpp"
#include "driver/plan/drawn_seed.hpp"

namespace galevox {
namespace {

double positiveOrRefuse(const NumberInput &input, RunField field, const char *what) {
  const std::optional<double> value = positiveReal(input);
  if (!value)
    throw InputError(field,
                     std::string(what) + " must be a finite number above 0 (got \"" + input.text() +
                         "\")",
                     input.text());
  return *value;
}

double shearExponentOf(const NumberInput &input) {
  const std::optional<double> value = input.real();
  // Unlike the speeds and heights, 0 is accepted here. The negative form of the comparison also
  // refuses NaN.
  if (!value || !std::isfinite(*value) || !(*value >= 0.0))
    throw InputError(RunField::ShearExponent,
                     "the power-law exponent must be a finite number of 0 or more (got \"" +
                         input.text() + "\")",
                     input.text());
  return *value;
}

} // namespace

std::optional<Hub> resolveHub(const HubInputs &inputs,
                              const std::optional<DesignStandard> &standard) {
  std::optional<Hub> hub;
  if (standard) {
    // Even values equal to the standard's are refused, so the hub has a single source.
    if (inputs.speed || inputs.height)
      throw InputError(inputs.speed ? RunField::HubSpeed : RunField::HubHeight,
                       {RunField::HubSpeed, " and ", RunField::HubHeight,
                        " come from the design standard; give neither"});
    // The exponent set here is only a starting value; a typed one replaces it below, for EWM as
    // well.
    hub = Hub{standard->hubSpeed, standard->hubHeight,
              standard->model == "EWM" ? 0.11 : kDefaultShearExponent};
  } else {
    std::optional<double> speed, height;
    // Each value is checked before the pair, so a bad speed given alone is reported as bad rather
    // than as lacking a height.
    if (inputs.speed)
      speed = positiveOrRefuse(*inputs.speed, RunField::HubSpeed, "the hub speed (m/s)");
    if (inputs.height)
      height = positiveOrRefuse(*inputs.height, RunField::HubHeight, "the hub height (m)");
    // The error names the field that is missing, not the one that was given.
    if (speed.has_value() != height.has_value())
      throw InputError(speed ? RunField::HubHeight : RunField::HubSpeed,
                       {"give ", RunField::HubSpeed, " and ", RunField::HubHeight, " together"});
    if (speed)
      hub = Hub{*speed, *height, kDefaultShearExponent};
  }
  // An exponent without a hub has no profile to shape; it is checked all the same.
  if (inputs.shearExponent) {
    const double exponent = shearExponentOf(*inputs.shearExponent);
    if (hub)
      hub->shearExponent = exponent;
  }
  return hub;
}

// With neither kind of target given, the request is returned as default-constructed. atHub matters
// only together with toSigma1.
ScalingRequest resolveScaling(const ScalingInputs &inputs,
                              const std::optional<DesignStandard> &standard) {
  ScalingRequest scaling;
  if (inputs.toSigma1 && inputs.targets)
    throw InputError(RunField::TargetSigma, {"give ", RunField::ScaleToSigma, " or ",
                                             RunField::TargetSigma, ", not both"});
  if (inputs.toSigma1) {
    if (!standard)
      throw InputError(RunField::ScaleToSigma,
                       {RunField::ScaleToSigma,
                        " scales u to sigma1 of the design-standard route; give ", RunField::Model,
                        " and its inputs, or three target sigmas with ", RunField::TargetSigma});
    scaling.method =
        inputs.atHub ? ScalingRequest::Method::Sigma1AtHub : ScalingRequest::Method::Sigma1;
    // Only u has a target on this route, so the slots for v and w are filled with zeros.
    scaling.targets = {standard->sigma1, 0.0, 0.0};
  } else if (inputs.targets) {
    const std::vector<NumberInput> &targets = *inputs.targets;
    // Must precede the loop, which indexes exactly three entries.
    if (targets.size() != 3)
      throw InputError(RunField::TargetSigma,
                       "give three target sigmas in m/s, one each for u, v and w (got " +
                           std::to_string(targets.size()) + ")");
    scaling.method = ScalingRequest::Method::PerComponent;
    for (int c = 0; c < 3; ++c) {
      scaling.targets[c] =
          positiveOrRefuse(targets[c], RunField::TargetSigma, "each target sigma (m/s)");
      // A sigma that a float cannot hold gives a box of infinities or zeros.
      if (!(scaling.targets[c] >= kMinTargetSigma && scaling.targets[c] <= kMaxTargetSigma))
        throw InputError(RunField::TargetSigma,
                         formatInCLocale("each target sigma (m/s) must be between %g and %g, "
                                         "which 32-bit values hold (got %s)",
                                         kMinTargetSigma, kMaxTargetSigma,
                                         targets[c].text().c_str()),
                         targets[c].text());
    }
  }
  return scaling;
}

OutputFormats parseFormats(const std::string &list) {
  OutputFormats formats;
  // Cleared so that raw output is on only when the list names it: "bts,wnd" leaves it off. Naming
  // a format twice has no further effect.
  formats.raw = false;
  for (const std::string &name : commaSeparated(list)) {
    if (name == "raw")
      formats.raw = true;
    else if (name == "bts")
      formats.bts = true;
    else if (name == "wnd")
      formats.wnd = true;
    else if (name == "netcdf")
      formats.netcdf = true;
    else
      throw InputError(
          RunField::Format,
          "unknown format \"" + name + "\"; give raw, bts, wnd or netcdf, comma-separated", name);
  }
  return formats;
}

// Compares drawn seeds rather than the typed ones, so 5 and -5 count as a repeat, as do 0 and 1.
// insert reports false in its second member when the value is already in the set, which ends the
// search at the first repeat. An empty list or a single seed gives false.
bool seedsRepeatABox(const std::vector<std::int32_t> &seeds) {
  std::set<std::uint32_t> drawn;
  for (std::int32_t seed : seeds)
    if (!drawn.insert(drawnSeed(seed)).second)
      return true;
  return false;
}

} // namespace galevox
