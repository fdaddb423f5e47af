// The cyclic Jacobi iteration and the back-transformation of Msqrt for many
// matrices at once, one per SIMD lane, written once for V = 4 float lanes
// (SSE2), V = 8 (AVX2) and V = 16 (AVX-512). Each file that includes this header compiles its
// own copy for its own instruction set, so it must come after every other
// header of that file.
//
// Each lane performs exactly the float and double operations of jacobi() and
// Msqrt() on its own matrix, with the same operands in the same order, so
// its result is the same to the last bit. The branches of jacobi() become
// lane masks: both alternatives are computed for every lane and each lane
// keeps the one its own branch would take (a discarded alternative may divide
// by zero; floating-point exceptions do not trap). A lane whose matrix has
// converged is left untouched from then on, where jacobi() returns.
#ifndef BRISOLT_MSQRT3_KERNEL_HPP
#define BRISOLT_MSQRT3_KERNEL_HPP

#include <immintrin.h>

#include "brisolt/physics.hpp"

namespace brisolt::detail {
[[noreturn]] void squareRootDidNotConverge();
void msqrt3Avx2(const matrix3 M[], matrix3 R[], int count);
void msqrt3Avx512(const matrix3 M[], matrix3 R[], int count);
} // namespace brisolt::detail

// Vectors never cross a call, so the ABI of vector arguments does not matter.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

using brisolt::matrix3;

// Helpers are forced inline so that no vector crosses a call.
#define BRISOLT_LANES [[gnu::always_inline]] inline

template <int V> struct LaneTypes;
template <> struct LaneTypes<4> {
  typedef float Floats __attribute__((vector_size(16)));
  typedef int Masks __attribute__((vector_size(16)));
  typedef double Doubles __attribute__((vector_size(32)));
};
template <> struct LaneTypes<8> {
  typedef float Floats __attribute__((vector_size(32)));
  typedef int Masks __attribute__((vector_size(32)));
  typedef double Doubles __attribute__((vector_size(64)));
};
template <> struct LaneTypes<16> {
  typedef float Floats __attribute__((vector_size(64)));
  typedef int Masks __attribute__((vector_size(64)));
  typedef double Doubles __attribute__((vector_size(128)));
};

constexpr int kOrder = 3;
constexpr int kMaxSweeps = 50;
constexpr int kThresholdSweeps = 3;      // sweeps that rotate only elements above a threshold
constexpr int kFirstNegligibleSweep = 5; // from here on negligible elements are set to zero

template <int V> struct SquareRoots {
  using Floats = typename LaneTypes<V>::Floats;
  using Masks = typename LaneTypes<V>::Masks;
  using Doubles = typename LaneTypes<V>::Doubles; // V doubles, in two registers

  BRISOLT_LANES static Doubles widen(Floats x) { return __builtin_convertvector(x, Doubles); }
  BRISOLT_LANES static Floats narrow(Doubles x) { return __builtin_convertvector(x, Floats); }
  BRISOLT_LANES static Doubles squareRoot(Doubles x) {
    if constexpr (V == 4) {
      __m128d h[2];
      __builtin_memcpy(h, &x, sizeof x);
      h[0] = _mm_sqrt_pd(h[0]);
      h[1] = _mm_sqrt_pd(h[1]);
      __builtin_memcpy(&x, h, sizeof x);
    } else if constexpr (V == 8) {
      __m256d h[2];
      __builtin_memcpy(h, &x, sizeof x);
      h[0] = _mm256_sqrt_pd(h[0]);
      h[1] = _mm256_sqrt_pd(h[1]);
      __builtin_memcpy(&x, h, sizeof x);
    } else {
      __m512d h[2];
      __builtin_memcpy(h, &x, sizeof x);
      h[0] = _mm512_sqrt_pd(h[0]);
      h[1] = _mm512_sqrt_pd(h[1]);
      __builtin_memcpy(&x, h, sizeof x);
    }
    return x;
  }
  BRISOLT_LANES static Floats magnitude(Floats x) { return (Floats)((Masks)x & 0x7fffffff); }
  BRISOLT_LANES static Floats select(Masks m, Floats yes, Floats no) { return m ? yes : no; }
  BRISOLT_LANES static bool any(Masks m) {
    if constexpr (V == 4)
      return _mm_movemask_ps((__m128)m) != 0;
    else if constexpr (V == 8)
      return _mm256_movemask_ps((__m256)m) != 0;
    else
      return _mm512_movepi32_mask((__m512i)m) != 0;
  }
  BRISOLT_LANES static bool all(Masks m) { return !any(~m); }
  // True where adding g to |x| (rounded to float) leaves |x| unchanged.
  // jacobi() adds in double and rounds to float; a float addition gives the
  // same float (rounding a sum of floats to double first cannot move it:
  // 53 >= 2 * 24 + 1), infinities and NaN included.
  BRISOLT_LANES static Masks swamps(Floats x, Floats g) {
    const Floats m = magnitude(x);
    return m + g == m;
  }

  // jacobi()'s arrays, indexed 1..3 like its unit-offset containers (index 0
  // unused), each element holding the lanes' values.
  struct Jacobi {
    Floats a[kOrder + 1][kOrder + 1];
    Floats v[kOrder + 1][kOrder + 1];
    Floats d[kOrder + 1];
    Floats acc[kOrder + 1]; // the diagonal at the start of the sweep
    Floats dz[kOrder + 1];  // its change during the sweep
    Masks active;           // lanes still iterating
  };

  // (x, y) <- (x - s (y + x tau), y + s (x - y tau)) in the rotating lanes.
  BRISOLT_LANES static void rotate(Masks rotating, Floats &x, Floats &y, Floats s, Floats tau) {
    const Floats oldX = x;
    const Floats oldY = y;
    x = select(rotating, oldX - s * (oldY + oldX * tau), oldX);
    y = select(rotating, oldY + s * (oldX - oldY * tau), oldY);
  }

  // Annihilates a[p][q] by a plane rotation, or drops it when negligible.
  BRISOLT_LANES static void visit(Jacobi &e, int i, const Floats limit, int p, int q) {
    const int n = kOrder;
    const Floats apq = e.a[p][q];
    const Floats g = 100.0f * magnitude(apq);
    Masks negligible = Masks{} != 0;
    if (i >= kFirstNegligibleSweep)
      negligible = swamps(e.d[p], g) & swamps(e.d[q], g);
    const Masks rotating = e.active & ~negligible & (magnitude(apq) > limit);
    const Masks cleared = e.active & (negligible | rotating);

    if (!any(rotating)) {
      e.a[p][q] = select(cleared, Floats{}, apq);
      return;
    }
    // Lanes that do not rotate compute with 1 in place of their operands, so
    // that their discarded results cannot be subnormal (which would be slow).
    const Floats one = Floats{} + 1.0f;
    const Floats h = select(rotating, e.d[q] - e.d[p], one);
    const Floats x = select(rotating, apq, one);
    const Floats tSmall = x / h;
    // jacobi() divides in double and rounds to float; a float division of
    // the same operands gives that float (rounding a quotient of floats to
    // double first cannot move it: 53 >= 2 * 24 + 2), provided 0.5 h is
    // exact in float: h is zero or at least 2^-125 in magnitude.
    const Floats theta = all((magnitude(h) >= 0x1p-125f) | (h == 0.0f))
                             ? (0.5f * h) / x
                             : narrow(0.5 * widen(h) / widen(x));
    Floats tLarge =
        narrow(1.0 / (widen(magnitude(theta)) + squareRoot(1.0 + widen(theta * theta))));
    tLarge = select(theta < 0.0f, -tLarge, tLarge);
    const Floats t = select(swamps(h, g), tSmall, tLarge);
    const Floats c = narrow(1.0 / squareRoot(widen(1.0f + t * t)));
    const Floats s = select(rotating, t * c, Floats{});
    const Floats tau = select(rotating, narrow(widen(s) / (1.0 + widen(c))), Floats{});
    const Floats shift = t * x;
    e.dz[p] = select(rotating, e.dz[p] - shift, e.dz[p]);
    e.dz[q] = select(rotating, e.dz[q] + shift, e.dz[q]);
    e.d[p] = select(rotating, e.d[p] - shift, e.d[p]);
    e.d[q] = select(rotating, e.d[q] + shift, e.d[q]);
    e.a[p][q] = select(cleared, Floats{}, apq);
    for (int j = 1; j <= p - 1; j++)
      rotate(rotating, e.a[j][p], e.a[j][q], s, tau);
    for (int j = p + 1; j <= q - 1; j++)
      rotate(rotating, e.a[p][j], e.a[j][q], s, tau);
    for (int j = q + 1; j <= n; j++)
      rotate(rotating, e.a[p][j], e.a[q][j], s, tau);
    for (int j = 1; j <= n; j++)
      rotate(rotating, e.v[j][p], e.v[j][q], s, tau);
  }

  BRISOLT_LANES static void start(Jacobi &e) {
    const int n = kOrder;
    for (int p = 1; p <= n; p++) {
      for (int q = 1; q <= n; q++)
        e.v[p][q] = Floats{};
      e.v[p][p] = Floats{} + 1.0f;
    }
    for (int p = 1; p <= n; p++) {
      e.acc[p] = e.d[p] = e.a[p][p];
      e.dz[p] = Floats{};
    }
    e.active = Masks{} == 0;
  }

  // The test that opens sweep i: lanes whose off-diagonal elements are all zero stop.
  BRISOLT_LANES static Floats openSweep(Jacobi &e, int i) {
    const int n = kOrder;
    Floats off = Floats{};
    for (int p = 1; p <= n - 1; p++)
      for (int q = p + 1; q <= n; q++)
        off += magnitude(e.a[p][q]);
    e.active &= off != 0.0f;
    return i <= kThresholdSweeps ? narrow((0.2 * widen(off)) / (double)(n * n)) : Floats{};
  }

  BRISOLT_LANES static void closeSweep(Jacobi &e) {
    for (int p = 1; p <= kOrder; p++) {
      e.acc[p] = select(e.active, e.acc[p] + e.dz[p], e.acc[p]);
      e.d[p] = select(e.active, e.acc[p], e.d[p]);
      e.dz[p] = select(e.active, Floats{}, e.dz[p]);
    }
  }

  // B batches of V lanes run side by side: their chains of divisions and
  // square roots are independent, so the processor overlaps them.
  template <int B> BRISOLT_LANES static void jacobi3(Jacobi e[B]) {
    for (int b = 0; b < B; b++)
      start(e[b]);
    for (int i = 1; i <= kMaxSweeps; i++) {
      Floats limit[B];
      bool open = false;
      for (int b = 0; b < B; b++) {
        limit[b] = openSweep(e[b], i);
        open = open || any(e[b].active);
      }
      if (!open)
        return;
      for (int p = 1; p <= kOrder - 1; p++)
        for (int q = p + 1; q <= kOrder; q++)
          for (int b = 0; b < B; b++)
            visit(e[b], i, limit[b], p, q);
      for (int b = 0; b < B; b++)
        closeSweep(e[b]);
    }
    brisolt::detail::squareRootDidNotConverge();
  }

  // Plain 3x3 product, each element summed left to right in float.
  BRISOLT_LANES static void multiply(const Floats A[3][3], const Floats B[3][3], Floats C[3][3]) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        C[r][c] = (A[r][0] * B[0][c] + A[r][1] * B[1][c]) + A[r][2] * B[2][c];
  }

  // The roots of count <= B V matrices; unused lanes hold the zero matrix,
  // which has converged before the first sweep.
  template <int B> BRISOLT_LANES static void pass(const matrix3 M[], matrix3 R[], int count) {
    Jacobi e[B];
    for (int b = 0; b < B; b++)
      for (int r = 1; r <= 3; ++r)
        for (int c = r; c <= 3; ++c) {
          e[b].a[r][c] = Floats{};
          for (int m = 0; m < V && b * V + m < count; m++)
            e[b].a[r][c][m] = M[b * V + m][r - 1][c - 1];
        }
    jacobi3<B>(e);

    // Q D Q^T with the zero entries of D multiplied in, as Msqrt does.
    for (int b = 0; b * V < count; b++) {
      Floats D[3][3] = {}, Q[3][3], Qt[3][3], P[3][3], S[3][3];
      for (int k = 1; k <= 3; ++k) {
        const Floats lambda = select(e[b].d[k] > 0.0f, e[b].d[k], Floats{});
        D[k - 1][k - 1] = narrow(squareRoot(widen(lambda)));
      }
      for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) {
          Q[r - 1][c - 1] = e[b].v[r][c];
          Qt[c - 1][r - 1] = e[b].v[r][c];
        }
      multiply(Q, D, P);
      multiply(P, Qt, S);
      for (int m = 0; m < V && b * V + m < count; m++)
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < 3; ++c)
            R[b * V + m][r][c] = S[r][c][m];
    }
  }

  // Full passes of two batches, and a last pass of one batch when one suffices.
  static void run(const matrix3 M[], matrix3 R[], int count) {
    int done = 0;
    for (; count - done > V; done += 2 * V)
      pass<2>(M + done, R + done, count - done < 2 * V ? count - done : 2 * V);
    if (done < count)
      pass<1>(M + done, R + done, count - done);
  }
};

#undef BRISOLT_LANES

} // namespace

#endif
