/*
 * Scales the three velocity components in place to target sigmas, with one factor shared by all or
 * one for each. It measures the box, works out and checks every factor, and only then multiplies,
 * so a refused box keeps its values. The record returned holds the sigmas before and after, the
 * targets and the factors.
 */
#include "driver/run/box_scaling.hpp"

#include <algorithm>
#include <cmath>

#include "driver/base/number_text.hpp"
#include "driver/box/hub_sigma.hpp"

namespace galevox {
namespace {

constexpr const char *kComponentNames[3] = {"u", "v", "w"};

double largestMagnitude(const BoxView &box, int c) {
  double largest = 0.0;
  forEachRow(box, c, [&](const float *row, std::ptrdiff_t nz) {
    for (std::ptrdiff_t k = 0; k < nz; ++k)
      largest = std::max(largest, std::fabs(static_cast<double>(row[k])));
  });
  return largest;
}

} // namespace

std::string scalingMethodName(ScalingRequest::Method method) {
  using Method = ScalingRequest::Method;
  return method == Method::Sigma1AtHub ? "sigma1_hub"
         : method == Method::Sigma1    ? "sigma1"
                                       : "per_component";
}

ScalingRecord scaleBox(const MutableBoxView &box, const ScalingRequest &request) {
  using Method = ScalingRequest::Method;
  // Looks at the same values as the box, so the sigmas measured through it at the end are those of
  // the scaled box.
  const BoxView view = box.readOnly();
  const bool atHub = request.method == Method::Sigma1AtHub;
  const bool sharedFactor = request.method == Method::Sigma1 || atHub;
  ScalingRecord record;
  record.method = scalingMethodName(request.method);
  record.sigmaBefore = componentSigmas(view);
  if (atHub)
    record.hubSigmaUBefore = hubSigma(view, 0);
  for (int c = 0; c < 3; ++c) {
    const double sigma = !sharedFactor ? record.sigmaBefore[c]
                         : atHub       ? record.hubSigmaUBefore
                                       : record.sigmaBefore[0];
    // Written as a negation so that a NaN sigma is refused too.
    if (!(sigma > 0.0))
      throw ScalingError(formatInCLocale(
          "the %s component of the box has no variance%s (sigma 0), so it cannot be scaled to a "
          "target sigma",
          kComponentNames[sharedFactor ? 0 : c], atHub ? " at the hub" : ""));
    // With a shared factor only u is aimed at the target, and v and w keep their ratio to it:
    // target 2 with sigma u 1.6 gives factor 1.25, so a v of 1.2 is recorded with target 1.5. At
    // the hub, u's own whole-box target is scaled the same way.
    record.targets[c] =
        sharedFactor ? request.targets[0] * record.sigmaBefore[c] / sigma : request.targets[c];
    record.factors[c] = (sharedFactor ? request.targets[0] : request.targets[c]) / sigma;
    const double largest = largestMagnitude(view, c) * record.factors[c];
    // The cast turns a value beyond the float range into infinity. Testing the largest magnitude
    // covers the rest of the component.
    if (!std::isfinite(static_cast<float>(largest)))
      throw ScalingError(formatInCLocale(
          "scaling the %s component to sigma %g m/s would take its largest value to %g, beyond "
          "the range of its 32-bit values; choose a smaller target",
          kComponentNames[c], record.targets[c], largest));
  }
  // Nothing is written before this loop, so a failure on w above leaves u and v unscaled.
  for (int c = 0; c < 3; ++c) {
    const double factor = record.factors[c];
    forEachRow(box, c, [&](float *row, std::ptrdiff_t nz) {
      for (std::ptrdiff_t k = 0; k < nz; ++k)
        row[k] = static_cast<float>(static_cast<double>(row[k]) * factor);
    });
  }
  // Measured again and not copied from the targets, because rounding each value to float can shift
  // sigma slightly.
  record.sigmaAfter = componentSigmas(view);
  if (atHub)
    record.hubSigmaUAfter = hubSigma(view, 0);
  return record;
}

} // namespace galevox
