// The cyclic Jacobi iteration and the back-transformation of Msqrt for up to
// eight matrices at once, one per SIMD lane (two registers of four lanes).
//
// Each lane performs exactly the float and double operations of jacobi() and
// Msqrt() on its own matrix, with the same operands in the same order, so
// its result is the same to the last bit. The branches of jacobi() become
// lane masks: both alternatives are computed for every lane and each lane
// keeps the one its own branch would take (a discarded alternative may divide
// by zero; floating-point exceptions do not trap). A lane whose matrix has
// converged is left untouched from then on, where jacobi() returns.
#include "synthesis/msqrt3.hpp"

#include <emmintrin.h>
#include <xmmintrin.h>

#include <cmath>
#include <mutex>

#include "kit/nrerror.h"

namespace {

using Floats = float __attribute__((vector_size(16)));
using Masks = int __attribute__((vector_size(16)));
constexpr int kLanes = 4;
// Two batches of four lanes run side by side: their chains of divisions and
// square roots are independent, so the processor overlaps them.
constexpr int kBatches = 2;
static_assert(brisolt::detail::kMaxSquareRootBatch == kLanes * kBatches, "a lane per matrix");

constexpr int kOrder = 3;
constexpr int kMaxSweeps = 50;
constexpr int kThresholdSweeps = 3;      // sweeps that rotate only elements above a threshold
constexpr int kFirstNegligibleSweep = 5; // from here on negligible elements are set to zero

// The four lanes widened to double, two per SSE2 register.
struct Doubles {
  __m128d low, high;
};

inline Doubles widen(Floats x) {
  const __m128 v = (__m128)x;
  return {_mm_cvtps_pd(v), _mm_cvtps_pd(_mm_movehl_ps(v, v))};
}
inline Floats narrow(Doubles x) {
  return (Floats)_mm_movelh_ps(_mm_cvtpd_ps(x.low), _mm_cvtpd_ps(x.high));
}
inline Doubles operator+(Doubles x, Doubles y) {
  return {_mm_add_pd(x.low, y.low), _mm_add_pd(x.high, y.high)};
}
inline Doubles operator/(Doubles x, Doubles y) {
  return {_mm_div_pd(x.low, y.low), _mm_div_pd(x.high, y.high)};
}
inline Doubles operator*(double x, Doubles y) {
  const __m128d v = _mm_set1_pd(x);
  return {_mm_mul_pd(v, y.low), _mm_mul_pd(v, y.high)};
}
inline Doubles operator+(double x, Doubles y) {
  const __m128d v = _mm_set1_pd(x);
  return {_mm_add_pd(v, y.low), _mm_add_pd(v, y.high)};
}
inline Doubles operator/(double x, Doubles y) {
  const __m128d v = _mm_set1_pd(x);
  return {_mm_div_pd(v, y.low), _mm_div_pd(v, y.high)};
}
inline Doubles operator/(Doubles x, double y) {
  const __m128d v = _mm_set1_pd(y);
  return {_mm_div_pd(x.low, v), _mm_div_pd(x.high, v)};
}
inline Doubles squareRoot(Doubles x) {
  return {_mm_sqrt_pd(x.low), _mm_sqrt_pd(x.high)};
}

inline Floats magnitude(Floats x) {
  return (Floats)((Masks)x & 0x7fffffff);
}

Floats select(Masks m, Floats yes, Floats no) {
  return m ? yes : no;
}

bool any(Masks m) {
  return (m[0] | m[1] | m[2] | m[3]) != 0;
}

// True where adding g to |x| (rounded to float) leaves |x| unchanged.
Masks swamps(Floats x, Floats g) {
  const Floats m = magnitude(x);
  return narrow(widen(m) + widen(g)) == m;
}

// Several threads may fail at once; the first ends the process, the others wait for it.
[[noreturn]] void tooManySweeps() {
  static std::mutex exitLock;
  exitLock.lock();
  nrerror("Too many iterations in routine jacobi");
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
void rotate(Masks rotating, Floats &x, Floats &y, Floats s, Floats tau) {
  const Floats oldX = x;
  const Floats oldY = y;
  x = select(rotating, oldX - s * (oldY + oldX * tau), oldX);
  y = select(rotating, oldY + s * (oldX - oldY * tau), oldY);
}

// Annihilates a[p][q] by a plane rotation, or drops it when negligible.
void visit(Jacobi &e, int i, const Floats limit, int p, int q) {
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
  const Floats theta = narrow(0.5 * widen(h) / widen(x));
  Floats tLarge = narrow(1.0 / (widen(magnitude(theta)) + squareRoot(1.0 + widen(theta * theta))));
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

void start(Jacobi &e) {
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
Floats openSweep(Jacobi &e, int i) {
  const int n = kOrder;
  Floats off = Floats{};
  for (int p = 1; p <= n - 1; p++)
    for (int q = p + 1; q <= n; q++)
      off += magnitude(e.a[p][q]);
  e.active &= off != 0.0f;
  return i <= kThresholdSweeps ? narrow((0.2 * widen(off)) / (double)(n * n)) : Floats{};
}

void closeSweep(Jacobi &e) {
  for (int p = 1; p <= kOrder; p++) {
    e.acc[p] = select(e.active, e.acc[p] + e.dz[p], e.acc[p]);
    e.d[p] = select(e.active, e.acc[p], e.d[p]);
    e.dz[p] = select(e.active, Floats{}, e.dz[p]);
  }
}

void jacobi3(Jacobi e[kBatches]) {
  for (int b = 0; b < kBatches; b++)
    start(e[b]);
  for (int i = 1; i <= kMaxSweeps; i++) {
    Floats limit[kBatches];
    bool open = false;
    for (int b = 0; b < kBatches; b++) {
      limit[b] = openSweep(e[b], i);
      open = open || any(e[b].active);
    }
    if (!open)
      return;
    for (int p = 1; p <= kOrder - 1; p++)
      for (int q = p + 1; q <= kOrder; q++)
        for (int b = 0; b < kBatches; b++)
          visit(e[b], i, limit[b], p, q);
    for (int b = 0; b < kBatches; b++)
      closeSweep(e[b]);
  }
  tooManySweeps();
}

// Plain 3x3 product, each element summed left to right in float.
void multiply(const Floats A[3][3], const Floats B[3][3], Floats C[3][3]) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      C[r][c] = (A[r][0] * B[0][c] + A[r][1] * B[1][c]) + A[r][2] * B[2][c];
}

} // namespace

void brisolt::detail::msqrt3(const matrix3 M[], matrix3 R[], int count) {
  // Unused lanes hold the zero matrix, which has converged before the first sweep.
  Jacobi e[kBatches];
  for (int b = 0; b < kBatches; b++)
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c) {
        e[b].a[r][c] = Floats{};
        for (int m = 0; m < kLanes && b * kLanes + m < count; m++)
          e[b].a[r][c][m] = M[b * kLanes + m][r - 1][c - 1];
      }
  jacobi3(e);

  // Q D Q^T with the zero entries of D multiplied in, as Msqrt does.
  for (int b = 0; b * kLanes < count; b++) {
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
    for (int m = 0; m < kLanes && b * kLanes + m < count; m++)
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
          R[b * kLanes + m][r][c] = S[r][c][m];
  }
}
