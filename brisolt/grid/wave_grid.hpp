// The wave-number grid of one synthesis: wave numbers of the grid indices,
// mirror partners, which wave vectors are independent, and where each one's
// Fourier amplitudes are stored.
#ifndef BRISOLT_WAVE_GRID_HPP
#define BRISOLT_WAVE_GRID_HPP

#include <cmath>

#include "brisolt/physics.hpp"
#include "grid/box_part.hpp"
#include "kit/constants.hpp"

namespace brisolt::detail {

// Integer wave number of grid index i (1-based) on an axis of n points:
// 0, 1, ..., n/2 - 1, -n/2, ..., -1 (the Nyquist index counts as negative).
inline double waveNumberIndex(long i, long n) {
  const long h = n / 2;
  return std::fmod((double)(i - 1 + h), (double)n) - (double)h;
}

inline float waveNumber(long i, long n, float extent) {
  return (float)((waveNumberIndex(i, n) * kTwoPiFloat) / (double)extent);
}

// Index of the mirror wave number -m on an axis of n points.
inline long partnerIndex(long i, long n) {
  return i == 1 ? 1 : n + 2 - i;
}

// Indices i = 1..N1 (x), j = 1..N2 (y) and planes l = 1..M3 (z, m3 = l - 1 >= 0).
struct WaveGrid {
  long N1, N2, N3;
  long h1, h2, M3;
  vector3 Lmax;

  WaveGrid(long n1, long n2, long n3, vector3 lmax)
      : N1(n1), N2(n2), N3(n3), h1(n1 / 2), h2(n2 / 2), M3(n3 / 2 + 1), Lmax(lmax) {}

  float k1(long i) const { return waveNumber(i, N1, Lmax[0]); }
  float k2(long j) const { return waveNumber(j, N2, Lmax[1]); }
  float k3(long l) const { return ((float)(l - 1) * kTwoPi) / Lmax[2]; }

  // On the planes m3 = 0 and m3 = N3/2 only half of the (i, j) plane is
  // independent; the other half holds the complex conjugates.
  bool edgePlane(long l) const { return l == 1 || l == M3; }
  bool independentHalf(long i, long j) const {
    return (i >= 2 && i <= h1) || ((i == 1 || i == h1 + 1) && j <= h2 + 1);
  }
  // A mode of an edge plane that is its own partner holds a real amplitude.
  bool ownPartner(long i, long j) const {
    return (i == 1 || i == h1 + 1) && (j == 1 || j == h2 + 1);
  }
  // Whether the mirror index of every index has exactly the negated wave
  // number (true for the even grids the transform takes).
  bool exactMirrors() const {
    for (long i = 1; i <= N1; i++)
      if (partnerIndex(i, N1) != i && k1(partnerIndex(i, N1)) != -k1(i))
        return false;
    for (long j = 1; j <= N2; j++)
      if (partnerIndex(j, N2) != j && k2(partnerIndex(j, N2)) != -k2(j))
        return false;
    return true;
  }
  // Whether (i, j, l) gets its own draws; the zero wave vector never does.
  bool processed(long i, long j, long l) const {
    if (i == 1 && j == 1 && l == 1)
      return false;
    return !edgePlane(l) || independentHalf(i, j);
  }
};

// The factor of every coloured amplitude: the square root of twice the volume
// of one wave-number cell, (2 pi)^3 / (Lx Ly Lz).
inline float amplitudeScale(vector3 Lmax) {
  const float p = (Lmax[0] * Lmax[1]) * Lmax[2];
  const double q = kTwoPiCubed / (double)p;
  return (float)(std::sqrt(q) * kSqrtTwo);
}

// The packed half spectra of the three components over the x-planes of a
// part: planes l < M3 in the component's N2 x N3 floats per x-plane, the plane
// l = M3 in its rows of 2 N2 Nyquist floats, one per x-plane. Flat, so that no
// table of row pointers is needed.
struct SpectrumSlots {
  float *field[3];
  float *nyquist[3];
  long N2, N3, M3;
  BoxPart part;

  // Real and imaginary part of mode (i, j, l) of component c (i held by the part).
  float *mode(int c, long i, long j, long l) const {
    const long x = (long)part.slot((std::size_t)i - 1);
    if (l == M3)
      return nyquist[c] + (x * N2 + (j - 1)) * 2;
    return field[c] + (x * N2 + (j - 1)) * N3 + 2 * (l - 1);
  }
};

} // namespace brisolt::detail

#endif
