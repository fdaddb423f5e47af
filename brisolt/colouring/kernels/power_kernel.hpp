// x^e by a table logarithm and exponential (the steps proved in table_power.cpp),
// written once for two double lanes per register (SSE2) and four (AVX2). Each
// file that includes this header compiles its own copy for its own instruction
// set, so it must come after every other header of that file. Every lane
// performs the same double operations in the same order in both copies.
#ifndef BRISOLT_POWER_KERNEL_HPP
#define BRISOLT_POWER_KERNEL_HPP

#include <cstdint>
#include <cstring>

#include "colouring/table_power.hpp"

#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

template <int W> struct PowerLanes;
template <> struct PowerLanes<2> {
  typedef double Lanes __attribute__((vector_size(16)));
  typedef std::uint64_t Bits __attribute__((vector_size(16)));
  typedef std::int64_t Masks __attribute__((vector_size(16)));
  typedef float Floats __attribute__((vector_size(8)));
};
template <> struct PowerLanes<4> {
  typedef double Lanes __attribute__((vector_size(32)));
  typedef std::uint64_t Bits __attribute__((vector_size(32)));
  typedef std::int64_t Masks __attribute__((vector_size(32)));
  typedef float Floats __attribute__((vector_size(16)));
};

template <int W> struct PowerKernel {
  using Lanes = typename PowerLanes<W>::Lanes;
  using Bits = typename PowerLanes<W>::Bits;
  using Masks = typename PowerLanes<W>::Masks;
  using Floats = typename PowerLanes<W>::Floats;

  static constexpr double kLn2Hi = 6.93147180369123816490e-01; // 32 trailing zero bits
  static constexpr double kLn2Lo = 1.90821492927058770002e-10;
  static constexpr int kSize = brisolt::detail::kPowerTableSize;

  [[gnu::always_inline]] static inline Lanes lookup(const double table[], Bits index) {
    Lanes v;
    for (int lane = 0; lane < W; lane++)
      v[lane] = table[index[lane]];
    return v;
  }

  [[gnu::always_inline]] static inline Lanes power(Lanes v, double e,
                                                   const brisolt::detail::PowerTables &tab) {
    const Lanes shifter = Lanes{} + 0x1.8p52; // adding it rounds to an integer in the low bits
    const Bits bits = (Bits)v;
    // k as a double: the biased exponent placed in the mantissa of 2^52, then removed.
    const Lanes k = (Lanes)((bits >> 52) | 0x4330000000000000ull) - (0x1p52 + 1023.0);
    const Bits j = (bits >> (52 - brisolt::detail::kPowerTableBits)) & (kSize - 1);
    const Lanes m = (Lanes)((bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull);
    const Lanes c = 1.0 + ((Lanes)((j << 1 | 1) | 0x4330000000000000ull) - 0x1p52) / (2 * kSize);
    const Lanes reciprocal = lookup(tab.reciprocal, j);
    const Lanes logC = lookup(tab.logarithm, j);

    const Lanes r = (m - c) * reciprocal;
    const Lanes log1p =
        r * (1.0 + r * (-0.5 + r * (1.0 / 3 + r * (-0.25 + r * (0.2 + r * (-1.0 / 6))))));
    const Lanes logX = (k * kLn2Hi + logC) + (log1p + k * kLn2Lo);

    const Lanes z = e * logX;
    const Lanes shifted = z * (kSize / 0.6931471805599453) + shifter;
    const Lanes n = shifted - shifter;
    const Lanes t = (z - n * (kLn2Hi / kSize)) - n * (kLn2Lo / kSize);
    const Lanes expT =
        1.0 + t * (1.0 + t * (0.5 + t * (1.0 / 6 + t * (1.0 / 24 + t * (1.0 / 120)))));
    // The mantissa of shifted holds 2^51 + n: n mod 128 indexes the table, n
    // div 128 goes into the exponent of an exact power of two.
    const Bits integer = (Bits)shifted & 0x000FFFFFFFFFFFFFull;
    const Lanes power2 = lookup(tab.power2, integer & (kSize - 1));
    const Lanes scale =
        (Lanes)(((integer >> brisolt::detail::kPowerTableBits) - (1ull << 44) + 1023) << 52);
    return power2 * expT * scale;
  }

  // The steps of Ek4FastPath::operator() (ek4_fast.cpp) for count squared
  // wave numbers q, a multiple of W up to 32: out[n] = g(low), and decided[n]
  // set where low and high give the same float and x is in range.
  static void ek4(const float q[], float out[], bool decided[], int count,
                  const brisolt::detail::Ek4Constants &k) {
    const brisolt::detail::PowerTables &tab = brisolt::detail::powerTables();
    constexpr int kMostVectors = 32 / W;
    Lanes x[kMostVectors], y[kMostVectors];
    Masks inRange[kMostVectors];
    const int vectors = count / W;
    for (int v = 0; v < vectors; v++) {
      Floats qf;
      std::memcpy(&qf, q + v * W, sizeof qf);
      x[v] = __builtin_convertvector(qf, Lanes) + k.inverseL2;
      inRange[v] = (x[v] >= brisolt::detail::kLowestPowerArgument) &
                   (x[v] <= brisolt::detail::kHighestPowerArgument) & (k.usable ? -1 : 0);
      x[v] = inRange[v] ? x[v] : Lanes{} + 1.0; // computed but not used
    }
    for (int v = 0; v < vectors; v++)
      y[v] = power(x[v], k.exponent, tab);
    for (int v = 0; v < vectors; v++) {
      const Floats low =
          __builtin_convertvector(y[v] * k.belowOne * k.AlphaEpsilon * k.oneOver4Pi, Floats);
      const Floats high =
          __builtin_convertvector(y[v] * k.aboveOne * k.AlphaEpsilon * k.oneOver4Pi, Floats);
      std::memcpy(out + v * W, &low, sizeof low);
      for (int lane = 0; lane < W; lane++)
        decided[v * W + lane] = inRange[v][lane] != 0 && low[lane] == high[lane];
    }
  }

  // count a multiple of W; four vectors per step, whose chains overlap.
  static void run(const double x[], double y[], int count, double e) {
    const brisolt::detail::PowerTables &tab = brisolt::detail::powerTables();
    int first = 0;
    for (; first + 4 * W <= count; first += 4 * W) {
      Lanes v[4];
      std::memcpy(v, x + first, sizeof v);
      for (Lanes &lanes : v)
        lanes = power(lanes, e, tab);
      std::memcpy(y + first, v, sizeof v);
    }
    for (; first < count; first += W) {
      Lanes v;
      std::memcpy(&v, x + first, sizeof v);
      v = power(v, e, tab);
      std::memcpy(y + first, &v, sizeof v);
    }
  }
};

} // namespace

#endif
