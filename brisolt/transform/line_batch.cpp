// The batch kernels are written once over a vector width V and compiled twice:
// for the x86-64 baseline (SSE2, V = 4) and for AVX2 (V = 8), chosen at run
// time. Both perform the same IEEE operations on every lane, and no fused
// multiply-add is ever formed (the AVX2 target does not include FMA, and
// contraction is off), so they give the same bits.
#include "transform/line_batch.hpp"

// The warning that wide vectors are passed differently without AVX concerns
// calls, and the kernels' vector helpers are always inlined: no such vector
// is ever passed in one. It is located in the helpers' headers, so it is
// silenced before they are read.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "transform/mix_formula.hpp"
#include "transform/simd.hpp"

namespace brisolt::detail {

namespace {

using simd::Simd;

// Rows of a batch fit this many bytes of first-level cache while early stages
// of a long batch run block by block.
constexpr std::size_t kCacheBlockBytes = 16384;
// Rows ahead whose memory is requested early while gathering or scattering
// lines with far-apart elements.
constexpr std::size_t kPrefetchRows = 16;

// One radix-2 butterfly, the same four products and four sums as the scalar
// in-place transform, in the same order.
template <typename Vec>
BRISOLT_KERNEL void butterfly(Vec &pr, Vec &pi, Vec &qr, Vec &qi, Vec wr, Vec wi) {
  const Vec tr = wr * qr - wi * qi;
  const Vec ti = wr * qi + wi * qr;
  qr = pr - tr;
  qi = pi - ti;
  pr = pr + tr;
  pi = pi + ti;
}

// Stage with half-span h (sub-transforms of length 2h).
template <int V>
BRISOLT_KERNEL void radix2Pass(const LineBatch &b, std::size_t h, const StageTwiddles &tw) {
  using S = Simd<V>;
  using Vec = typename S::Vec;
  const float *wr = tw.re(2 * h), *wi = tw.im(2 * h);
  for (std::size_t base = 0; base < b.n; base += 2 * h) {
    for (std::size_t g = 0; g < h; g++) {
      const Vec cr = S::splat(wr[g]), ci = S::splat(wi[g]);
      float *p = b.row(base + g), *q = b.row(base + g + h);
      for (std::size_t c = 0; c < b.lanes; c += V) {
        Vec pr = S::load(p + c), pi = S::load(p + b.lanes + c);
        Vec qr = S::load(q + c), qi = S::load(q + b.lanes + c);
        butterfly(pr, pi, qr, qi, cr, ci);
        S::store(p + c, pr);
        S::store(p + b.lanes + c, pi);
        S::store(q + c, qr);
        S::store(q + b.lanes + c, qi);
      }
    }
  }
}

// Stages with half-spans h and 2h in one sweep: four rows stay in registers
// across both stages, each butterfly unchanged.
template <int V>
BRISOLT_KERNEL void radix4Pass(const LineBatch &b, std::size_t h, const StageTwiddles &tw) {
  using S = Simd<V>;
  using Vec = typename S::Vec;
  const float *w1r = tw.re(2 * h), *w1i = tw.im(2 * h);
  const float *w2r = tw.re(4 * h), *w2i = tw.im(4 * h);
  const std::size_t lanes = b.lanes;
  for (std::size_t base = 0; base < b.n; base += 4 * h) {
    for (std::size_t g = 0; g < h; g++) {
      const Vec ar = S::splat(w1r[g]), ai = S::splat(w1i[g]);
      const Vec br = S::splat(w2r[g]), bi = S::splat(w2i[g]);
      const Vec cr = S::splat(w2r[g + h]), ci = S::splat(w2i[g + h]);
      float *r0 = b.row(base + g), *r1 = b.row(base + g + h);
      float *r2 = b.row(base + g + 2 * h), *r3 = b.row(base + g + 3 * h);
      for (std::size_t c = 0; c < lanes; c += V) {
        Vec x0r = S::load(r0 + c), x0i = S::load(r0 + lanes + c);
        Vec x1r = S::load(r1 + c), x1i = S::load(r1 + lanes + c);
        Vec x2r = S::load(r2 + c), x2i = S::load(r2 + lanes + c);
        Vec x3r = S::load(r3 + c), x3i = S::load(r3 + lanes + c);
        butterfly(x0r, x0i, x1r, x1i, ar, ai);
        butterfly(x2r, x2i, x3r, x3i, ar, ai);
        butterfly(x0r, x0i, x2r, x2i, br, bi);
        butterfly(x1r, x1i, x3r, x3i, cr, ci);
        S::store(r0 + c, x0r);
        S::store(r0 + lanes + c, x0i);
        S::store(r1 + c, x1r);
        S::store(r1 + lanes + c, x1i);
        S::store(r2 + c, x2r);
        S::store(r2 + lanes + c, x2i);
        S::store(r3 + c, x3r);
        S::store(r3 + lanes + c, x3i);
      }
    }
  }
}

// Stages first..last (stage s has half-span 2^(s-1)), two at a time.
template <int V>
BRISOLT_KERNEL void stageRange(const LineBatch &b, int first, int last, const StageTwiddles &tw) {
  int s = first;
  for (; s < last; s += 2)
    radix4Pass<V>(b, std::size_t{1} << (s - 1), tw);
  if (s == last)
    radix2Pass<V>(b, std::size_t{1} << (s - 1), tw);
}

inline int log2Exact(std::size_t n) {
  int bits = 0;
  while ((std::size_t{1} << bits) < n)
    bits++;
  return bits;
}

template <int V> BRISOLT_KERNEL void butterfliesImpl(const LineBatch &b, const StageTwiddles &tw) {
  const int stages = log2Exact(b.n);
  // The early stages only mix rows within small blocks: run them block by
  // block while a block stays in cache, the rest across the whole batch. An
  // even split keeps both parts in radix-4 sweeps.
  std::size_t blockRows = b.n;
  while (blockRows > 4 && blockRows * 2 * b.lanes * sizeof(float) > kCacheBlockBytes)
    blockRows /= 2;
  int blockStages = log2Exact(blockRows);
  if (blockStages < stages && blockStages % 2 == 1)
    blockStages--;
  blockRows = std::size_t{1} << blockStages;
  for (std::size_t r = 0; r < b.n; r += blockRows)
    stageRange<V>({b.row(r), blockRows, b.lanes}, 1, blockStages, tw);
  stageRange<V>(b, blockStages + 1, stages, tw);
}

inline float *elementOf(const LineSet &lines, std::size_t lane, std::size_t element) {
  const std::size_t line = lines.lineOfLane ? lines.lineOfLane[lane] : lane;
  return lines.first + line * lines.lineStride + element * lines.elementStride;
}

// Lanes are consecutive complex values and elements lie far apart.
inline bool consecutiveLanes(const LineSet &lines) {
  return lines.lineStride == 2 && lines.lineOfLane == nullptr;
}

template <int V>
BRISOLT_KERNEL void gatherImpl(const LineSet &lines, const std::uint32_t *rowOf,
                               const LineBatch &b) {
  using S = Simd<V>;
  using Vec = typename S::Vec;
  std::size_t vectorLanes = 0; // lanes filled by the vector paths
  if (consecutiveLanes(lines)) {
    // Split each element's values into real and imaginary parts.
    vectorLanes = lines.count / V * V;
    for (std::size_t e = 0; e < b.n; e++) {
      if (e + kPrefetchRows < b.n) {
        const float *ahead = elementOf(lines, 0, e + kPrefetchRows);
        for (std::size_t f = 0; f < 2 * lines.count; f += 16)
          __builtin_prefetch(ahead + f);
      }
      const float *src = elementOf(lines, 0, e);
      float *re = b.row(rowOf[e]), *im = re + b.lanes;
      for (std::size_t c = 0; c < vectorLanes; c += V) {
        const Vec x = S::load(src + 2 * c), y = S::load(src + 2 * c + V);
        S::store(re + c, S::evens(x, y));
        S::store(im + c, S::odds(x, y));
      }
    }
  } else if (lines.elementStride == 2 && b.n >= V / 2) {
    // Elements are consecutive: transpose V lines by V/2 elements at a time.
    vectorLanes = lines.count / V * V;
    for (std::size_t c = 0; c < vectorLanes; c += V) {
      for (std::size_t e = 0; e < b.n; e += V / 2) {
        Vec m[V];
#pragma GCC unroll 8
        for (int l = 0; l < V; l++)
          m[l] = S::load(elementOf(lines, c + l, e));
        S::transpose(m);
#pragma GCC unroll 8
        for (int t = 0; t < V / 2; t++) {
          float *re = b.row(rowOf[e + t]) + c;
          S::store(re, m[2 * t]);
          S::store(re + b.lanes, m[2 * t + 1]);
        }
      }
    }
  }
  for (std::size_t e = 0; e < b.n; e++) {
    float *re = b.row(rowOf[e]), *im = re + b.lanes;
    for (std::size_t l = vectorLanes; l < b.lanes; l++) {
      if (l < lines.count) {
        const float *src = elementOf(lines, l, e);
        re[l] = src[0];
        im[l] = src[1];
      } else {
        re[l] = 0.0f;
        im[l] = 0.0f;
      }
    }
  }
}

template <int V> BRISOLT_KERNEL void scatterImpl(const LineBatch &b, const LineSet &lines) {
  using S = Simd<V>;
  using Vec = typename S::Vec;
  std::size_t vectorLanes = 0;
  if (consecutiveLanes(lines)) {
    vectorLanes = lines.count / V * V;
    for (std::size_t k = 0; k < b.n; k++) {
      if (k + kPrefetchRows < b.n) {
        const float *ahead = elementOf(lines, 0, k + kPrefetchRows);
        for (std::size_t f = 0; f < 2 * lines.count; f += 16)
          __builtin_prefetch(ahead + f, 1);
      }
      float *dst = elementOf(lines, 0, k);
      const float *re = b.row(k), *im = re + b.lanes;
      for (std::size_t c = 0; c < vectorLanes; c += V) {
        const Vec r = S::load(re + c), i = S::load(im + c);
        S::store(dst + 2 * c, S::zipLow(r, i));
        S::store(dst + 2 * c + V, S::zipHigh(r, i));
      }
    }
  } else if (lines.elementStride == 2 && b.n >= V / 2) {
    vectorLanes = lines.count / V * V;
    for (std::size_t c = 0; c < vectorLanes; c += V) {
      for (std::size_t e = 0; e < b.n; e += V / 2) {
        Vec m[V];
#pragma GCC unroll 8
        for (int t = 0; t < V / 2; t++) {
          const float *re = b.row(e + t) + c;
          m[2 * t] = S::load(re);
          m[2 * t + 1] = S::load(re + b.lanes);
        }
        S::transpose(m);
#pragma GCC unroll 8
        for (int l = 0; l < V; l++)
          S::store(elementOf(lines, c + l, e), m[l]);
      }
    }
  }
  for (std::size_t k = 0; k < b.n; k++) {
    const float *re = b.row(k), *im = re + b.lanes;
    for (std::size_t l = vectorLanes; l < lines.count; l++) {
      float *dst = elementOf(lines, l, k);
      dst[0] = re[l];
      dst[1] = im[l];
    }
  }
}

template <int V>
BRISOLT_KERNEL void regroupImpl(const LineBatch &from, const std::uint32_t *rowOfLane,
                                const LineBatch &to) {
  using S = Simd<V>;
  using Vec = typename S::Vec;
  for (std::size_t k = 0; k < from.n; k += V) {
    for (std::size_t l = 0; l < from.lanes; l += V) {
      for (std::size_t part = 0; part < 2; part++) { // real parts, then imaginary parts
        Vec m[V];
#pragma GCC unroll 8
        for (int r = 0; r < V; r++)
          m[r] = S::load(from.row(k + r) + part * from.lanes + l);
        S::transpose(m);
#pragma GCC unroll 8
        for (int r = 0; r < V; r++)
          S::store(to.row(rowOfLane[l + r]) + part * to.lanes + k, m[r]);
      }
    }
  }
}

template <int V>
BRISOLT_KERNEL void mixRowsImpl(float *low, float *high, std::size_t lanes, double cr, double ci) {
  using S = Simd<V>;
  using Vec = typename S::Vec;
  using Doubles = typename S::Doubles;
  const Doubles wr = S::splat(cr), wi = S::splat(ci);
  for (std::size_t c = 0; c < lanes; c += V) {
    const MixTerms<Vec> x = mixTerms(S::load(low + c), S::load(low + lanes + c), S::load(high + c),
                                     S::load(high + lanes + c));
    const MixTerms<Doubles> wide{S::toDouble(x.xr), S::toDouble(x.xi), S::toDouble(x.yr),
                                 S::toDouble(x.yi)};
    const Mixed<Doubles> r = applyTwiddle(wide, wr, wi);
    S::store(low + c, S::toFloat(r.loRe));
    S::store(low + lanes + c, S::toFloat(r.loIm));
    S::store(high + c, S::toFloat(r.hiRe));
    S::store(high + lanes + c, S::toFloat(r.hiIm));
  }
}

void gatherPortable(const LineSet &l, const std::uint32_t *r, const LineBatch &b) {
  gatherImpl<4>(l, r, b);
}
void scatterPortable(const LineBatch &b, const LineSet &l) {
  scatterImpl<4>(b, l);
}
void butterfliesPortable(const LineBatch &b, const StageTwiddles &tw) {
  butterfliesImpl<4>(b, tw);
}
void regroupPortable(const LineBatch &f, const std::uint32_t *r, const LineBatch &t) {
  regroupImpl<4>(f, r, t);
}
void mixRowsPortable(float *lo, float *hi, std::size_t lanes, double cr, double ci) {
  mixRowsImpl<4>(lo, hi, lanes, cr, ci);
}

#define BRISOLT_AVX2 [[gnu::target("avx2")]]
BRISOLT_AVX2 void gatherAvx2(const LineSet &l, const std::uint32_t *r, const LineBatch &b) {
  gatherImpl<8>(l, r, b);
}
BRISOLT_AVX2 void scatterAvx2(const LineBatch &b, const LineSet &l) {
  scatterImpl<8>(b, l);
}
BRISOLT_AVX2 void butterfliesAvx2(const LineBatch &b, const StageTwiddles &tw) {
  butterfliesImpl<8>(b, tw);
}
BRISOLT_AVX2 void regroupAvx2(const LineBatch &f, const std::uint32_t *r, const LineBatch &t) {
  regroupImpl<8>(f, r, t);
}
BRISOLT_AVX2 void mixRowsAvx2(float *lo, float *hi, std::size_t lanes, double cr, double ci) {
  mixRowsImpl<8>(lo, hi, lanes, cr, ci);
}

constexpr BatchKernels kPortable{gatherPortable, scatterPortable, butterfliesPortable,
                                 regroupPortable, mixRowsPortable};
constexpr BatchKernels kAvx2{gatherAvx2, scatterAvx2, butterfliesAvx2, regroupAvx2, mixRowsAvx2};

} // namespace

bool usesAvx2(KernelChoice choice) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return choice != KernelChoice::portable && avx2;
}

bool usesAvx512(KernelChoice choice) {
  static const bool avx512 =
      __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
  return choice == KernelChoice::best && avx512;
}

const BatchKernels &batchKernels(KernelChoice choice) {
  return usesAvx2(choice) ? kAvx2 : kPortable;
}

} // namespace brisolt::detail
