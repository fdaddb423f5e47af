#include "transform/real_transform_mix.hpp"

#include "transform/mix_formula.hpp"

namespace brisolt::detail {

namespace {

struct Rows {
  float *own;    // plane of row i
  float *mirror; // plane of the mirror row
  float *nyquistOfMirror;
};

// Frequencies 0 < m < n3/4: each pair of values is touched once in the whole
// step, so the order does not matter.
void mixInterior(const HalfSpectrum &h, const Rows &rows, const MixTwiddles &tw) {
  const std::size_t quarter = h.n3 / 4;
  for (std::size_t j = 0; j < h.n2; j++) {
    float *lo = rows.own + j * h.n3;
    float *hi = rows.mirror + mirrorIndex(j, h.n2) * h.n3;
    for (std::size_t m = 1; m < quarter; m++) // m pairs with n3/2 - m
      mixWithMirror(lo[2 * m], lo[2 * m + 1], hi[h.n3 - 2 * m], hi[h.n3 - 2 * m + 1], tw.re[m],
                    tw.im[m]);
  }
}

// Frequency n3/4 is its own mirror along the third axis: its values are
// touched by both rows of the pair and, on self-mirrored rows, twice by one
// row, so it keeps the row order and the order of j.
void mixQuarter(const HalfSpectrum &h, const Rows &rows, const MixTwiddles &tw) {
  const std::size_t quarter = h.n3 / 4;
  for (std::size_t j = 0; j < h.n2; j++) {
    float *lo = rows.own + j * h.n3 + 2 * quarter;
    float *hi = rows.mirror + mirrorIndex(j, h.n2) * h.n3 + 2 * quarter;
    mixWithMirror(lo[0], lo[1], hi[0], hi[1], tw.re[quarter], tw.im[quarter]);
  }
}

void mixZeroFrequency(const HalfSpectrum &h, const Rows &rows) {
  for (std::size_t j = 0; j < h.n2; j++) {
    float *lo = rows.own + j * h.n3, *s = rows.nyquistOfMirror + 2 * mirrorIndex(j, h.n2);
    mixWithNyquist(lo[0], lo[1], s[0], s[1]);
  }
}

Rows rowsOf(const HalfSpectrum &h, std::size_t i) {
  const std::size_t mirror = mirrorIndex(i, h.n1);
  return {h.plane(i), h.plane(mirror), h.nyquistRow(mirror)};
}

} // namespace

void mixRowPair(const HalfSpectrum &spectrum, std::size_t i, const MixTwiddles &twiddles) {
  const std::size_t mirror = mirrorIndex(i, spectrum.n1);
  const Rows first = rowsOf(spectrum, i), second = rowsOf(spectrum, mirror);
  mixZeroFrequency(spectrum, first);
  mixInterior(spectrum, first, twiddles);
  if (mirror != i) {
    mixZeroFrequency(spectrum, second);
    mixInterior(spectrum, second, twiddles);
  }
  if (spectrum.n3 >= 4) {
    mixQuarter(spectrum, first, twiddles);
    if (mirror != i)
      mixQuarter(spectrum, second, twiddles);
  }
}

} // namespace brisolt::detail
