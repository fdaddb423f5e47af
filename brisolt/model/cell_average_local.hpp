// Cell-averaged tensor that several threads may evaluate at once.
#ifndef BRISOLT_CELL_AVERAGE_LOCAL_HPP
#define BRISOLT_CELL_AVERAGE_LOCAL_HPP

#include <cstddef>
#include <memory>

#include "brisolt/physics.hpp"

namespace brisolt::detail {

class NodeCache;

// Room for the values at the cubature nodes of one cell average, reused call
// after call by one thread.
class CellAverageScratch {
public:
  CellAverageScratch();
  ~CellAverageScratch();
  // The heap bytes one scratch holds.
  static std::size_t bytes();

  // Gives the memory's pages back to the system while the scratch stays
  // allocated: the next cell average starts its values afresh anyway. No
  // heap call, so that a pool thread need not set up a heap of its own.
  void release();

private:
  friend matrix3 cellAveragedTensor(float, float, float, vector3, vector3, bool, float,
                                    CellAverageScratch &);
  std::unique_ptr<NodeCache> cache_;
};

// Bit for bit what phiInt(AlphaEpsilon, L, Gamma, k, Lmax, Terrain, tolerance)
// returns. The integrand reads its parameters from a per-thread context
// instead of phiInt's file-scope variables, which this leaves untouched.
matrix3 cellAveragedTensor(float AlphaEpsilon, float L, float Gamma, vector3 k, vector3 Lmax,
                           bool Terrain, float tolerance);
matrix3 cellAveragedTensor(float AlphaEpsilon, float L, float Gamma, vector3 k, vector3 Lmax,
                           bool Terrain, float tolerance, CellAverageScratch &scratch);

} // namespace brisolt::detail

#endif
