// Internal steps of the box synthesis, reachable by tests through the static
// library.
#ifndef BRISOLT_SYNTHESIS_HPP
#define BRISOLT_SYNTHESIS_HPP

#include "brisolt/physics.hpp"
#include "transform/fast_transform.hpp"

namespace brisolt::detail {
class LineConditioning;
}

namespace brisolt {

// Fills the half spectra of the three components (Field planes and Nyquist
// planes S) with coloured deviates drawn from *SeedState and zeroes the mean.
// Returns the number of wave vectors processed (each drew six deviates).
long fillHalfSpectrum(float ***Field[3], float **S[3], long N1, long N2, long N3, vector3 Lmax,
                      float AlphaEpsilon, float L, float Gamma, long *SeedState, vector3 LimNormK,
                      bool Terrain, bool ExtraHiFreqVariance);

// The whole synthesis in place: field[c] holds component c's N1 x N2 x N3
// floats, spectrum first and velocities after. Allocates the three Nyquist
// planes and no views. With `conditioning`, each slab pair's amplitudes get
// its correction before the transforms. `output`: the velocities that must
// be final.
void synthesize(float *const field[3], long N1, long N2, long N3, vector3 Lmax, float AlphaEpsilon,
                float L, float Gamma, long SeedState, vector3 LimNormK, bool Terrain,
                bool ExtraHiFreqVariance, detail::LineConditioning *conditioning = nullptr,
                detail::TransformOutput output = detail::TransformOutput::whole);

} // namespace brisolt

#endif
