// The arithmetic of the real-transform mixing step, written once for scalars
// and for SIMD vectors so that both evaluate the very same operations: the
// half-sum and half-difference terms in float, the twiddled combinations in
// double, left to right.
#ifndef BRISOLT_MIX_FORMULA_HPP
#define BRISOLT_MIX_FORMULA_HPP

#include "transform/simd.hpp"

namespace brisolt::detail {

// Scale factors of the inverse direction: hf = 0.5 and g = -0.5 * direction.
constexpr int kInverse = -1;
constexpr float kHf = 0.5f;
constexpr float kG = static_cast<float>(-0.5 * kInverse);

template <typename F> struct MixTerms { F xr, xi, yr, yi; };

// a + ib pairs with s + it: its mirror, or its Nyquist partner.
template <typename F> BRISOLT_KERNEL MixTerms<F> mixTerms(F a, F b, F s, F t) {
  const float hf = kHf, g = kG;
  MixTerms<F> x;
  x.xr = hf * (a + s);
  x.xi = hf * (b - t);
  x.yi = g * (a - s);
  x.yr = -g * (b + t);
  return x;
}

template <typename D> struct Mixed { D loRe, loIm, hiRe, hiIm; };

// The four results of a frequency and its mirror under the twiddle (cr, ci),
// all operands already in double.
template <typename D> BRISOLT_KERNEL Mixed<D> applyTwiddle(const MixTerms<D> &x, D cr, D ci) {
  Mixed<D> r;
  r.loRe = x.xr + cr * x.yr - ci * x.yi;
  r.loIm = x.xi + cr * x.yi + ci * x.yr;
  r.hiRe = x.xr - cr * x.yr + ci * x.yi;
  r.hiIm = -x.xi + cr * x.yi + ci * x.yr;
  return r;
}

// Zero third-axis frequency (re, im) with its Nyquist partner (sRe, sIm).
inline void mixWithNyquist(float &re, float &im, float &sRe, float &sIm) {
  const MixTerms<float> x = mixTerms(re, im, sRe, sIm);
  re = x.xr + x.yr;
  im = x.xi + x.yi;
  sRe = x.xr - x.yr;
  sIm = x.yi - x.xi;
}

// A frequency with its mirror. All four values are read before any store;
// when both name the same value the mirror's stores come last and win.
inline void mixWithMirror(float &re, float &im, float &mirrorRe, float &mirrorIm, double cr,
                          double ci) {
  const MixTerms<float> x = mixTerms(re, im, mirrorRe, mirrorIm);
  const MixTerms<double> wide{static_cast<double>(x.xr), static_cast<double>(x.xi),
                              static_cast<double>(x.yr), static_cast<double>(x.yi)};
  const Mixed<double> r = applyTwiddle(wide, cr, ci);
  re = static_cast<float>(r.loRe);
  im = static_cast<float>(r.loIm);
  mirrorRe = static_cast<float>(r.hiRe);
  mirrorIm = static_cast<float>(r.hiIm);
}

} // namespace brisolt::detail

#endif
