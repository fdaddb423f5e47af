#include "transform/transform_twiddles.hpp"

#include "kit/constants.hpp"

#include <cmath>

namespace brisolt::detail {

namespace {

// The recurrence (cr, ci) <- (cr*dr - ci*di + cr, ci*dr + cr*di + ci) with
// dr = -2 sin^2(theta/2), di = sin(theta), started at (1, 0); calls
// visit(step, cr, ci) before each of the first `steps` advances.
template <typename Visit> void runRecurrence(double theta, std::size_t steps, Visit visit) {
  const double sh = std::sin(0.5 * theta);
  const double dr = -2.0 * sh * sh;
  const double di = std::sin(theta);
  double cr = 1.0, ci = 0.0;
  for (std::size_t step = 0; step < steps; step++) {
    visit(step, cr, ci);
    const double crOld = cr;
    cr = cr * dr - ci * di + cr;
    ci = ci * dr + crOld * di + ci;
  }
}

} // namespace

StageTwiddles::StageTwiddles(std::size_t largest, int direction)
    : re_(largest > 1 ? largest - 1 : 0), im_(re_.size()) {
  for (std::size_t length = 2; length <= largest; length *= 2) {
    // The product direction * full turn comes first, then the division.
    const double theta = direction * kTwiddleTurn / static_cast<double>(length);
    float *re = re_.data() + length / 2 - 1, *im = im_.data() + length / 2 - 1;
    runRecurrence(theta, length / 2, [&](std::size_t g, double cr, double ci) {
      re[g] = static_cast<float>(cr);
      im[g] = static_cast<float>(ci);
    });
  }
}

MixTwiddles::MixTwiddles(std::size_t n3, int direction) : re(n3 / 4 + 1), im(n3 / 4 + 1) {
  const double theta = direction * (kTwiddleTurn / static_cast<double>(n3));
  runRecurrence(theta, re.size(), [&](std::size_t m, double cr, double ci) {
    re[m] = cr;
    im[m] = ci;
  });
}

std::vector<std::uint32_t> bitReversal(std::size_t n) {
  std::vector<std::uint32_t> rev(n, 0);
  for (std::size_t k = 1; k < n; k++) {
    // Reversing k is reversing k/2 shifted down one bit, with k's lowest bit on top.
    rev[k] = static_cast<std::uint32_t>((rev[k / 2] >> 1) | ((k & 1) ? n / 2 : 0));
  }
  return rev;
}

} // namespace brisolt::detail
