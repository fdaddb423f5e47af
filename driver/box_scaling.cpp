/*
 * Measures the standard deviation of each delivered component and multiplies the buffer in place
 * to reach the requested targets. The work runs in three passes: measure all sigmas, derive and
 * check all factors, then rewrite the samples. A ScalingError can therefore only be thrown while
 * the buffer is still untouched.
 */
#include "box_scaling.hpp"

#include <cmath>

#include "buffer_layout.hpp"
#include "number_text.hpp"

namespace galevox {
namespace {

constexpr const char *kComponentNames[3] = {"u", "v", "w"};

// Calls visit(row, nz) for every delivered row of component c, in file order.
template <typename Float, typename Visit>
void forEachRow(const RunParameters &p, Float *buffer, int c, Visit visit) {
  const BufferLayout layout(p);
  // The row's offset is applied to buffer again so that visit receives a Float pointer, writable
  // when the caller's buffer is.
  for (std::ptrdiff_t i = 0; i < layout.nx(); ++i)
    for (std::ptrdiff_t j = 0; j < layout.ny(); ++j)
      visit(buffer + (layout.row(buffer, c, i, j) - buffer), layout.nz());
}

} // namespace

double deliveredSigma(const RunParameters &p, const float *buffer, int c) {
  const double count = static_cast<double>(pointCount(p));
  double sum = 0.0;
  forEachRow(p, buffer, c, [&](const float *row, std::ptrdiff_t nz) {
    for (std::ptrdiff_t k = 0; k < nz; ++k)
      sum += static_cast<double>(row[k]);
  });
  const double mean = sum / count;
  double squares = 0.0;
  forEachRow(p, buffer, c, [&](const float *row, std::ptrdiff_t nz) {
    for (std::ptrdiff_t k = 0; k < nz; ++k) {
      const double deviation = static_cast<double>(row[k]) - mean;
      squares += deviation * deviation;
    }
  });
  return std::sqrt(squares / count);
}

ScalingRecord scaleDeliveredBox(const RunParameters &p, float *buffer,
                                const ScalingRequest &request) {
  ScalingRecord record;
  record.method = request.method == ScalingRequest::Method::Sigma1 ? "sigma1" : "per_component";
  for (int c = 0; c < 3; ++c)
    record.sigmaBefore[c] = deliveredSigma(p, buffer, c);
  for (int c = 0; c < 3; ++c) {
    const bool sharedFactor = request.method == ScalingRequest::Method::Sigma1;
    const double sigma = sharedFactor ? record.sigmaBefore[0] : record.sigmaBefore[c];
    // Written as a negated comparison so that a NaN sigma is refused along with zero. With a
    // shared factor only u is tested, since only its sigma is a divisor.
    if (!(sigma > 0.0))
      throw ScalingError(formatInCLocale(
          "the %s component of the box has no variance (sigma 0), so it cannot be scaled to a "
          "target sigma",
          kComponentNames[sharedFactor ? 0 : c]));
    // With a shared factor, v and w get the sigma they will end up with: for sigma1 = 2 and sigmas
    // 1, 0.8, 0.5 the factor is 2 and the targets are 2, 1.6, 1.
    record.targets[c] =
        sharedFactor ? request.targets[0] * record.sigmaBefore[c] / sigma : request.targets[c];
    record.factors[c] = (sharedFactor ? request.targets[0] : request.targets[c]) / sigma;
  }
  for (int c = 0; c < 3; ++c) {
    const double factor = record.factors[c];
    forEachRow(p, buffer, c, [&](float *row, std::ptrdiff_t nz) {
      for (std::ptrdiff_t k = 0; k < nz; ++k)
        row[k] = static_cast<float>(static_cast<double>(row[k]) * factor);
    });
    // Measured again from the stored floats, so it includes their rounding and may differ slightly
    // from the target.
    record.sigmaAfter[c] = deliveredSigma(p, buffer, c);
  }
  return record;
}

} // namespace galevox
