/*
 * Turns the typed extras of a run into a BoxRequest, refusing bad input with an InputError that
 * names the field. prepareRequest reads the formats first, then takes either the design-standard
 * route, which overwrites the tensor texts in the caller's fields, or the explicit route with an
 * optional hub, and settles the scaling last. Since the tensor travels back as text, the fields
 * have to be converted to run parameters after prepareRequest. checkRequest comes later still, as
 * it needs the converted grid.
 */
#include "run_request.hpp"

#include <array>
#include <cmath>

#include "bts_file.hpp"

namespace galevox {
namespace {

// The design-standard route: a model, class, category or Iref was given.
bool usesRoute(const DesignStandardTexts &t) {
  // A hub speed or height alone does not select the route, because the explicit route uses those
  // two texts as well.
  return !(t.model.empty() && t.turbineClass.empty() && t.category.empty() && t.iref.empty());
}

// Covers the three tensor fields; whatever is not AlphaEpsilon or L falls to --gamma, so a further
// tensor field would need its own case.
const char *tensorOption(RunField field) {
  switch (field) {
  case RunField::AlphaEpsilon:
    return "--alpha-eps";
  case RunField::L:
    return "--length-scale";
  default:
    return "--gamma";
  }
}

// `what` opens the message, so it has to read as the subject of "must be a finite number above 0".
double positiveOrRefuse(const std::string &text, RunField field, const char *what) {
  const std::optional<double> value = positiveNumber(text);
  if (!value)
    throw InputError(field,
                     std::string(what) + " must be a finite number above 0 (got \"" + text + "\")");
  return *value;
}

std::array<double, 3> targetSigmas(const std::string &text) {
  // Starting with one empty piece makes n commas give n + 1 pieces: "1.2,0.9,0.6" gives three and
  // "1.2,0.9" two. Empty pieces are kept, so "1,,2" passes the count and its middle piece goes to
  // the number check.
  std::vector<std::string> pieces(1);
  for (const char c : text) {
    if (c == ',')
      pieces.emplace_back();
    else
      pieces.back().push_back(c);
  }
  if (pieces.size() != 3)
    throw InputError(RunField::TargetSigma,
                     "give three target sigmas SU,SV,SW in m/s, e.g. 1.2,0.9,0.6 (got \"" + text +
                         "\")");
  std::array<double, 3> targets{};
  for (int c = 0; c < 3; ++c)
    targets[c] =
        positiveOrRefuse(pieces[c], RunField::TargetSigma, "each target sigma of SU,SV,SW (m/s)");
  return targets;
}

} // namespace

void applyHubTexts(BoxDescription &d, const std::string &hubSpeed, const std::string &hubHeight,
                   const std::string &shearExponent) {
  if (!hubSpeed.empty())
    d.hubSpeed = positiveOrRefuse(hubSpeed, RunField::HubSpeed, "the hub speed (m/s)");
  if (!hubHeight.empty())
    d.hubHeight = positiveOrRefuse(hubHeight, RunField::HubHeight, "the hub height (m)");
  if (!shearExponent.empty()) {
    // Unlike the hub values, the exponent may be zero: the text "0" is accepted beside the
    // positive numbers, and value_or supplies 0.0 for it.
    const std::optional<double> exponent = positiveNumber(shearExponent);
    if (!exponent && shearExponent != "0")
      throw InputError(RunField::ShearExponent,
                       "the power-law exponent must be a finite number of 0 or more (got \"" +
                           shearExponent + "\")");
    d.shearExponent = exponent.value_or(0.0);
  }
}

OutputFormats parseFormats(const std::string &list) {
  OutputFormats formats;
  // Cleared so that raw is written only when the list names it.
  formats.raw = false;
  std::string name;
  // Runs one step past the last character so that the end of the list closes a name just as a
  // comma does. For "raw,bts" the names close at 3 and 7. An empty list or a trailing comma closes
  // an empty name, which is refused as unknown; a repeated name just sets its flag again.
  for (std::size_t at = 0; at <= list.size(); ++at) {
    if (at < list.size() && list[at] != ',') {
      name += list[at];
      continue;
    }
    if (name == "raw")
      formats.raw = true;
    else if (name == "bts")
      formats.bts = true;
    else if (name == "netcdf")
      formats.netcdf = true;
    else
      throw InputError(RunField::Format,
                       "unknown format \"" + name + "\"; give raw, bts or netcdf, comma-separated");
    name.clear();
  }
  return formats;
}

void checkRequest(const RunParameters &p, const BoxRequest &request) {
  if (request.formats.bts)
    checkBtsInput(p, request.description.hubSpeed, request.description.hubHeight,
                  request.description.shearExponent);
}

BoxRequest prepareRequest(RunFieldTexts &fields, const RunRequestTexts &texts) {
  BoxRequest request;
  request.formats = parseFormats(texts.formats);
  request.formats.compress = texts.compress;
  BoxDescription &d = request.description;
  d.command = texts.command;
  const DesignStandardTexts &ds = texts.designStandard;
  if (usesRoute(ds)) {
    // A typed tensor value would be silently replaced by the derived one, so the combination is
    // refused, naming the first field typed.
    if (!texts.typedTensorFields.empty()) {
      const RunField typed = texts.typedTensorFields.front();
      throw InputError(typed, std::string(tensorOption(typed)) +
                                  " and --turbulence-model: the design-standard route derives "
                                  "the tensor; give either the tensor or the design-standard "
                                  "inputs");
    }
    const DesignStandard standard = deriveDesignStandard(ds);
    fields.alphaEpsilon = shortestText(standard.alphaEpsilon);
    fields.L = shortestText(standard.lengthScale);
    fields.gamma = shortestText(standard.gamma);
    d.designStandard = standard;
    d.hubSpeed = standard.hubSpeed;
    d.hubHeight = standard.hubHeight;
    // Set before applyHubTexts, which replaces it only when an exponent was typed.
    d.shearExponent = standard.model == "EWM" ? 0.11 : 0.2;
    // The hub texts were already used in deriving the standard; passing empty ones keeps the hub
    // values it returned.
    applyHubTexts(d, "", "", texts.shearExponent);
  } else {
    applyHubTexts(d, ds.hubSpeed, ds.hubHeight, texts.shearExponent);
    // Half a hub is refused, and the error points at the missing half: with a speed but no height
    // it names HubHeight.
    if (d.hubSpeed.has_value() != d.hubHeight.has_value())
      throw InputError(d.hubSpeed ? RunField::HubHeight : RunField::HubSpeed,
                       "give --hub-speed and --hub-height together");
  }

  if (texts.scaleToSigma && !texts.targetSigma.empty())
    throw InputError(RunField::TargetSigma, "give --scale-to-sigma or --target-sigma, not both");
  if (texts.scaleToSigma) {
    // Only the route above fills designStandard, so without it there is no sigma1 to scale to.
    if (!d.designStandard)
      throw InputError(RunField::TargetSigma,
                       "--scale-to-sigma scales u to sigma1 of the design-standard route; give "
                       "--turbulence-model and its inputs, or targets with --target-sigma");
    request.scaling.method = ScalingRequest::Method::Sigma1;
    // This method has a target for u alone; the zeros fill the v and w places.
    request.scaling.targets = {d.designStandard->sigma1, 0.0, 0.0};
  } else if (!texts.targetSigma.empty()) {
    request.scaling.method = ScalingRequest::Method::PerComponent;
    request.scaling.targets = targetSigmas(texts.targetSigma);
  }
  return request;
}

} // namespace galevox
