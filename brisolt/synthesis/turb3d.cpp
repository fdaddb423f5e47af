// Box synthesis by the Fourier method: every independent wave vector of the
// N1 x N2 x N3 grid gets six normal deviates coloured by a square-root factor of
// the spectral tensor, stored with its conjugate partner in the half-spectrum
// packing of the real 3-D transform; one inverse transform per component then
// gives the velocities in place. The half spectra are filled, and the
// transforms run, on several threads with the serial results bit for bit
// (amplitude_fill.hpp, fast_transform.hpp).
#include "brisolt/brisolt.h"
#include "brisolt/physics.hpp"
#include "kit/containers.hpp"
#include "synthesis/amplitude_fill.hpp"
#include "synthesis/progress.hpp"
#include "synthesis/synthesis.hpp"
#include "synthesis/threads.hpp"
#include "transform/fast_transform.hpp"

long brisolt::fillHalfSpectrum(float ***Field[3], float **S[3], long N1, long N2, long N3,
                               vector3 Lmax, float AlphaEpsilon, float L, float Gamma,
                               long *SeedState, vector3 LimNormK, bool Terrain,
                               bool ExtraHiFreqVariance) {
  return detail::HalfSpectrumFill(Field, S, N1, N2, N3, Lmax, AlphaEpsilon, L, Gamma, SeedState,
                                  LimNormK, Terrain, ExtraHiFreqVariance)
      .run();
}

void turb3dP(float ***Field[], int NComp, long N1, long N2, long N3, vector3 Lmax,
             float AlphaEpsilon, float L, float Gamma, long SeedState, vector3 LimNormK,
             bool Terrain, bool ExtraHiFreqVariance) {
  (void)NComp; // always 3: every mode is coloured from three pairs of draws
  float **S[3];
  for (int c = 0; c < 3; c++)
    S[c] = matrix(1, N1, 1, 2 * N2);
  brisolt::fillHalfSpectrum(Field, S, N1, N2, N3, Lmax, AlphaEpsilon, L, Gamma, &SeedState,
                            LimNormK, Terrain, ExtraHiFreqVariance);
  const int threads = brisolt::detail::threadCount();
  for (int c = 0; c < 3; c++) {
    brisolt::detail::inverseRealFft3d(&Field[c][1][1][1], &S[c][1][1], N1, N2, N3, threads);
    brisolt::reportProgress(BRISOLT_STAGE_TRANSFORM, c + 1, 3);
  }
  for (int c = 0; c < 3; c++)
    free_matrix(S[c], 1, N1, 1, 2 * N2);
}
