// Fixed-width float and double vectors for the transform kernels, written with
// the compiler's vector extensions so that one kernel source serves both the
// x86-64 baseline (V = 4 floats, SSE2) and AVX2 (V = 8 floats). Every helper is
// forced inline: it then takes on the instruction set of the kernel that uses
// it, and no vector ever crosses a call. Loops over the lanes or vectors of a
// block are unrolled so that blocks stay in registers. Vector arithmetic is
// lane-wise IEEE arithmetic, the same operations as the scalar code performs
// on each lane, and so are the conversions between float and double lanes.
#ifndef BRISOLT_SIMD_HPP
#define BRISOLT_SIMD_HPP

#define BRISOLT_KERNEL [[gnu::always_inline]] inline

namespace brisolt::detail::simd {

template <int V> struct VectorTypes;
template <> struct VectorTypes<4> {
  typedef float Vec __attribute__((vector_size(16)));
  typedef int Mask __attribute__((vector_size(16)));
  typedef double Doubles __attribute__((vector_size(32)));
};
template <> struct VectorTypes<8> {
  typedef float Vec __attribute__((vector_size(32)));
  typedef int Mask __attribute__((vector_size(32)));
  typedef double Doubles __attribute__((vector_size(64)));
};

template <int V> struct Simd {
  using Vec = typename VectorTypes<V>::Vec;
  using Mask = typename VectorTypes<V>::Mask;
  using Doubles = typename VectorTypes<V>::Doubles; // V doubles, in two registers

  BRISOLT_KERNEL static Vec load(const float *p) {
    Vec v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
  }
  BRISOLT_KERNEL static void store(float *p, Vec v) { __builtin_memcpy(p, &v, sizeof v); }
  BRISOLT_KERNEL static Vec splat(float s) {
    Vec v{};
#pragma GCC unroll 8
    for (int i = 0; i < V; i++)
      v[i] = s;
    return v;
  }
  BRISOLT_KERNEL static Doubles splat(double s) {
    Doubles v{};
#pragma GCC unroll 8
    for (int i = 0; i < V; i++)
      v[i] = s;
    return v;
  }

  // All lanes widened to double (exact), and back (rounded to nearest).
  BRISOLT_KERNEL static Doubles toDouble(Vec v) {
    return __builtin_convertvector(v, Doubles);
  }
  BRISOLT_KERNEL static Vec toFloat(Doubles d) {
    return __builtin_convertvector(d, Vec);
  }

  // Lanes 0..V-1 of a and b read as one interleaved sequence re, im, re, im, ...
  BRISOLT_KERNEL static Vec evens(Vec a, Vec b) {
    if constexpr (V == 4)
      return __builtin_shuffle(a, b, Mask{0, 2, 4, 6});
    else
      return __builtin_shuffle(a, b, Mask{0, 2, 4, 6, 8, 10, 12, 14});
  }
  BRISOLT_KERNEL static Vec odds(Vec a, Vec b) {
    if constexpr (V == 4)
      return __builtin_shuffle(a, b, Mask{1, 3, 5, 7});
    else
      return __builtin_shuffle(a, b, Mask{1, 3, 5, 7, 9, 11, 13, 15});
  }
  // First and second halves of the sequence a0, b0, a1, b1, ...
  BRISOLT_KERNEL static Vec zipLow(Vec a, Vec b) {
    if constexpr (V == 4)
      return __builtin_shuffle(a, b, Mask{0, 4, 1, 5});
    else
      return __builtin_shuffle(a, b, Mask{0, 8, 1, 9, 2, 10, 3, 11});
  }
  BRISOLT_KERNEL static Vec zipHigh(Vec a, Vec b) {
    if constexpr (V == 4)
      return __builtin_shuffle(a, b, Mask{2, 6, 3, 7});
    else
      return __builtin_shuffle(a, b, Mask{4, 12, 5, 13, 6, 14, 7, 15});
  }

  // Transposes a V x V block held as V vectors: each round zips vector i with
  // vector i + V/2, which moves one index bit from column to row; log2(V)
  // rounds swap rows and columns entirely.
  BRISOLT_KERNEL static void transpose(Vec (&m)[V]) {
#pragma GCC unroll 8
    for (int round = 1; round < V; round *= 2) {
      Vec t[V];
#pragma GCC unroll 8
      for (int i = 0; i < V / 2; i++) {
        t[2 * i] = zipLow(m[i], m[i + V / 2]);
        t[2 * i + 1] = zipHigh(m[i], m[i + V / 2]);
      }
#pragma GCC unroll 8
      for (int i = 0; i < V; i++)
        m[i] = t[i];
    }
  }
};

} // namespace brisolt::detail::simd

#endif
