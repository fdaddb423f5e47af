// Box synthesis by the Fourier method: every independent wave vector of the
// N1 x N2 x N3 grid gets six normal deviates coloured by a square-root factor of
// the spectral tensor, stored with its conjugate partner in the half-spectrum
// packing of the real 3-D transform; one inverse transform per component then
// gives the velocities in place. The half spectra are filled, and the
// transforms run, on several threads with the serial results bit for bit
// (amplitude_fill.hpp, fast_transform.hpp).
#include "brisolt/brisolt.h"
#include "brisolt/physics.hpp"
#include "reporting/progress.hpp"
#include "runtime/out_of_memory.hpp"
#include "runtime/threads.hpp"
#include "synthesis/amplitude_fill.hpp"
#include "synthesis/synthesis.hpp"
#include "transform/fast_transform.hpp"

long brisolt::fillHalfSpectrum(float ***Field[3], float **S[3], long N1, long N2, long N3,
                               vector3 Lmax, float AlphaEpsilon, float L, float Gamma,
                               long *SeedState, vector3 LimNormK, bool Terrain,
                               bool ExtraHiFreqVariance) {
  return detail::HalfSpectrumFill(Field, S, N1, N2, N3, Lmax, AlphaEpsilon, L, Gamma, SeedState,
                                  LimNormK, Terrain, ExtraHiFreqVariance)
      .run();
}

void brisolt::synthesize(float *const field[3], long N1, long N2, long N3, vector3 Lmax,
                         float AlphaEpsilon, float L, float Gamma, long SeedState, vector3 LimNormK,
                         bool Terrain, bool ExtraHiFreqVariance,
                         detail::LineConditioning *conditioning, detail::TransformOutput output) {
  // The three Nyquist planes, each a block of rows: no row pointers. Owned,
  // so that a failure of the work below (memory of its threads) frees them;
  // exactly the planes' floats, as brisolt_working_bytes counts them. Each
  // goes once its component is transformed, making room for the next
  // transforms and for a caller that writes the finished components.
  const std::size_t planeFloats = (std::size_t)(N1 * 2 * N2);
  AlignedArray<float> planes[3] = {alignedArray<float>(planeFloats, alignof(float)),
                                   alignedArray<float>(planeFloats, alignof(float)),
                                   alignedArray<float>(planeFloats, alignof(float))};
  float *const nyquist[3] = {planes[0].get(), planes[1].get(), planes[2].get()};
  detail::HalfSpectrumFill(field, nyquist, N1, N2, N3, Lmax, AlphaEpsilon, L, Gamma, &SeedState,
                           LimNormK, Terrain, ExtraHiFreqVariance, conditioning)
      .run();
  const int threads = detail::threadCount();
  for (int c = 0; c < 3; c++) {
    detail::inverseRealFft3d(field[c], nyquist[c], N1, N2, N3, threads, detail::KernelChoice::best,
                             output);
    planes[c].reset();
    reportProgress(BRISOLT_STAGE_TRANSFORM, c + 1, 3);
  }
}

void brisolt::turb3dP(float ***Field[], int NComp, long N1, long N2, long N3, vector3 Lmax,
                      float AlphaEpsilon, float L, float Gamma, long SeedState, vector3 LimNormK,
                      bool Terrain, bool ExtraHiFreqVariance) {
  (void)NComp; // always 3: every mode is coloured from three pairs of draws
  float *const field[3] = {&Field[0][1][1][1], &Field[1][1][1][1], &Field[2][1][1][1]};
  brisolt::synthesize(field, N1, N2, N3, Lmax, AlphaEpsilon, L, Gamma, SeedState, LimNormK, Terrain,
                      ExtraHiFreqVariance);
}
