// The half spectra of one synthesis, filled by several threads so that every
// value comes out bit for bit as the serial loop stores it.
#ifndef BRISOLT_AMPLITUDE_FILL_HPP
#define BRISOLT_AMPLITUDE_FILL_HPP

#include <atomic>
#include <cstddef>
#include <memory>

#include "brisolt/physics.hpp"
#include "draws/draws.hpp"
#include "grid/box_part.hpp"

namespace brisolt::detail {

class LineConditioning;

// The work has two stages:
//  - draws: every deviate in the serial order, parked in the amplitude slots
//    of its own wave vector (sequential by nature, on the calling thread);
//  - colouring: the colouring matrix of every wave vector, applied to its
//    parked deviates and stored with its conjugate partner (on all threads:
//    first the cell-averaged region, then slab pairs whose draws are done).
// run() overlaps them: the calling thread draws while the others colour.
class HalfSpectrumFill {
public:
  // Component c's half spectrum: field[c] holds its N1 x N2 x N3 floats,
  // nyquist[c] its N1 rows of 2 N2 floats (the layout of fast_transform.hpp).
  // With `conditioning`, each slab pair is coloured by one thread and then
  // corrected (synthesis/conditioning.hpp).
  HalfSpectrumFill(float *const field[3], float *const nyquist[3], long N1, long N2, long N3,
                   vector3 Lmax, float AlphaEpsilon, float L, float Gamma, long *SeedState,
                   vector3 LimNormK, bool Terrain, bool ExtraHiFreqVariance,
                   LineConditioning *conditioning = nullptr);
  // The same over unit-offset views (f3tensorK and matrix) of that layout.
  HalfSpectrumFill(float ***Field[3], float **S[3], long N1, long N2, long N3, vector3 Lmax,
                   float AlphaEpsilon, float L, float Gamma, long *SeedState, vector3 LimNormK,
                   bool Terrain, bool ExtraHiFreqVariance);
  // The planes of one part of the box (field[c]: the part's planes of N2 x N3
  // floats, nyquist[c]: its rows of 2 N2 floats, both in the part's order),
  // drawn from the generator states in `start`. Zeroes the mean only when the
  // part holds plane 0.
  HalfSpectrumFill(float *const field[3], float *const nyquist[3], long N1, long N2, long N3,
                   vector3 Lmax, float AlphaEpsilon, float L, float Gamma, vector3 LimNormK,
                   bool ExtraHiFreqVariance, const BoxPart &part,
                   const DeviateSource::PartStart &start, LineConditioning *conditioning = nullptr);
  ~HalfSpectrumFill();

  // Both stages; zeroes the mean. Returns the number of wave vectors
  // processed (each drew six deviates).
  long run();

  // The stages one after the other, to measure them apart: draw() and then
  // colour() leave what run() leaves.
  long draw();
  void colour();

  int threads() const;

  // An upper bound of the heap bytes a fill on an N1 x N2 x N3 grid
  // allocates, with the cell-average limits of DoTheSimulationP.
  static std::size_t workingBytes(long N1, long N2, long N3);

private:
  struct Plan;
  void colourDrawnSlabs(bool caller);
  void finish();

  std::unique_ptr<Plan> plan_;
};

} // namespace brisolt::detail

#endif
