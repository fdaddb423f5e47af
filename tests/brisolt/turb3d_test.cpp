// The half spectrum that the synthesis builds before its inverse transforms.
#include "synthesis/synthesis.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "kit/containers.hpp"
#include "kit/random.h"

namespace {

using brisolt::vector3;

// The three component views and Nyquist planes of one N1 x N2 x N3 synthesis.
class HalfSpectrum {
public:
  // The three views share data_, component c starting at offset c * n1 * n2 * n3, and are indexed
  // from 1. Each Nyquist plane is a separate matrix whose rows hold n2 complex values as 2 * n2
  // floats.
  HalfSpectrum(long n1, long n2, long n3) : n1_(n1), n2_(n2), n3_(n3), data_(3 * n1 * n2 * n3) {
    for (int c = 0; c < 3; c++) {
      field_[c] = f3tensorK(1, n1, 1, n2, 1, n3, data_.data() + c * n1 * n2 * n3);
      nyquist_[c] = matrix(1, n1, 1, 2 * n2);
    }
  }
  // The bounds must match those given at allocation. The floats under the field views belong to
  // data_, which is destroyed only after this body has run.
  ~HalfSpectrum() {
    for (int c = 0; c < 3; c++) {
      free_f3tensorK(field_[c], 1, n1_, 1, n2_, 1, n3_);
      free_matrix(nyquist_[c], 1, n1_, 1, 2 * n2_);
    }
  }
  // Returns the number of wave vectors processed. The generator advances state_ through the
  // pointer, so state() afterwards tells how many deviates were drawn.
  long fill(vector3 lmax, long seedState, bool hf, vector3 limits) {
    state_ = seedState;
    return brisolt::fillHalfSpectrum(field_, nyquist_, n1_, n2_, n3_, lmax, 1.0f, 40.0f, 3.0f,
                                     &state_, limits, false, hf);
  }
  // Real and imaginary part of mode (i, j) on plane l = 1 (first) or the Nyquist plane.
  const float *edgeMode(int c, long i, long j, bool nyquist) const {
    // Both branches point at a real part with its imaginary part in the next float. On the Nyquist
    // plane j = 3 is at elements 5 and 6 of the row; on the first plane the pair has third index 1
    // and 2.
    return nyquist ? &nyquist_[c][i][2 * j - 1] : &field_[c][i][j][1];
  }
  float ***field(int c) const { return field_[c]; }
  long state() const { return state_; }
  long n1() const { return n1_; }
  long n2() const { return n2_; }

private:
  long n1_, n2_, n3_;
  std::vector<float> data_;
  float ***field_[3];
  float **nyquist_[3];
  long state_ = 0;
};

vector3 make(float x, float y, float z) {
  vector3 v;
  v[0] = x, v[1] = y, v[2] = z;
  return v;
}

// Replays the generator on its own copy of the state, giving the state a fill must end in if it
// made exactly this many gasdev calls.
long stateAfterDraws(long seedState, int draws) {
  for (int n = 0; n < draws; n++)
    gasdev(&seedState);
  return seedState;
}

// Index, counted from 1, of the opposite wave number. Index 1 is wave number zero and its own
// partner; for n = 8, 2 pairs with 8 and 5 with itself.
long partner(long i, long n) {
  return i == 1 ? 1 : n + 2 - i;
}

TEST(HalfSpectrum, SmallestGridProcessesSevenWaveVectorsAndZeroesTheMean) {
  HalfSpectrum box(2, 2, 2);
  const long processed = box.fill(make(4, 4, 4), -5, false, vector3{});
  EXPECT_EQ(processed, 7);
  // Seven wave vectors with six deviates each make 42 draws.
  EXPECT_EQ(box.state(), stateAfterDraws(-5, 42));
  for (int c = 0; c < 3; c++) {
    EXPECT_EQ(box.field(c)[1][1][1], 0.0f);
    EXPECT_EQ(box.field(c)[1][1][2], 0.0f);
  }
}

TEST(HalfSpectrum, DrawsSixDeviatesPerIndependentWaveVector) {
  HalfSpectrum box(8, 4, 8);
  const long processed = box.fill(make(16, 8, 16), -3, true, make(3.0f, 0.5f, 0.5f));
  // Interior planes hold independent modes only; each of the two edge planes holds n1 * n2 / 2 + 2
  // after pairing. Together that is n1 * n2 * n3 / 2 + 4, less one for the mean: 128 + 3 = 131
  // here.
  EXPECT_EQ(processed, 8 * 4 * 8 / 2 + 3);
  EXPECT_EQ(box.state(), stateAfterDraws(-3, 6 * processed));
}

TEST(HalfSpectrum, EdgePlanesAreConjugateSymmetricWithRealSelfPartners) {
  HalfSpectrum box(8, 4, 4);
  box.fill(make(16, 8, 8), -11, true, vector3{});
  for (bool nyquist : {false, true})
    for (int c = 0; c < 3; c++)
      for (long i = 1; i <= box.n1(); i++)
        for (long j = 1; j <= box.n2(); j++) {
          const float *here = box.edgeMode(c, i, j, nyquist);
          const float *there = box.edgeMode(c, partner(i, box.n1()), partner(j, box.n2()), nyquist);
          EXPECT_EQ(here[0], there[0]);
          EXPECT_EQ(here[1], -there[1]);
          // Four modes of each edge plane are their own conjugates and so must be real: on this 8
          // x 4 grid those with i = 1 or 5 and j = 1 or 3.
          const bool selfPartner =
              (i == 1 || i == box.n1() / 2 + 1) && (j == 1 || j == box.n2() / 2 + 1);
          if (selfPartner) {
            EXPECT_EQ(here[1], 0.0f) << i << "," << j;
          }
        }
}

TEST(HalfSpectrum, CompensationChangesOnlyTheColouringOutsideTheLimits) {
  // Limits that put the modes with |m2| <= 1 and m3 <= 1 inside; the long box
  // keeps |k1 L| below 3 for every m1 of the grid.
  const vector3 lmax = make(1024, 16, 16);
  // With k = 2 pi m / 16, mode 1 has 40 k = 15.7, below the limit of 31.4, which mode 2 already
  // reaches. Along x the largest is 40 * 2 pi * 4 / 1024 = 0.98, well below 3.
  const vector3 limits = make(3.0f, 40.0f * 12.566371f / 16.0f, 40.0f * 12.566371f / 16.0f);
  HalfSpectrum plain(8, 8, 8), compensated(8, 8, 8);
  plain.fill(lmax, -9, false, limits);
  compensated.fill(lmax, -9, true, limits);
  EXPECT_EQ(plain.state(), compensated.state()); // same deviates drawn
  int same = 0, different = 0;
  for (long i = 1; i <= 8; i++)
    for (long j = 1; j <= 8; j++)
      for (long k = 1; k <= 8; k++) {
        const float a = plain.field(0)[i][j][k], b = compensated.field(0)[i][j][k];
        (a == b ? same : different)++;
      }
  // Inside the limits (plane m3 = 1, |m2| <= 1): identical.
  for (long i = 1; i <= 8; i++)
    for (long j : {1L, 2L, 8L})
      for (long k : {3L, 4L}) {
        // Indices 1, 2 and 8 of j are m2 = 0, 1 and -1; k = 3 and 4 are the real and imaginary
        // parts of plane m3 = 1.
        EXPECT_EQ(plain.field(1)[i][j][k], compensated.field(1)[i][j][k]);
      }
  // The modes inside the limits take 8 * 3 * 4 = 96 of the 512 floats, so the compensated ones
  // should be the clear majority.
  EXPECT_GT(different, same);
}

} // namespace
