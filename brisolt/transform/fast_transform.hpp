// Fast inverse 3-D real FFT for the box synthesis.
//
// inverseRealFft3d(field, nyq, n1, n2, n3, threads) leaves in `field` exactly
// the bits that rlft3(F, S, n1, n2, n3, -1) leaves in the tensor F, for every
// input and any number of threads, while visiting independent lines many at a
// time (SIMD lanes), blocked for cache and split across `threads` OpenMP
// threads (the synthesis passes threadCount()). No buffer of the field's size
// is allocated: each thread uses one scratch, the largest of a first-axis batch
// of up to 32 columns (64 * n1 floats; fewer, down to 8, where the team's
// batches would take more than 2 MiB), an in-plane batch of up to 64 lines
// (128 * n2 or 64 * n3 floats) and, for planes of at most 32768 floats, three
// planes; 1 MiB per thread at 4096 x 64 x 64 on one or two threads.
//
// Layout, as for rlft3 with unit-offset containers F[1..n1][1..n2][1..n3] and
// S[1..n1][1..2*n2]:
//   field = &F[1][1][1], the n1*n2*n3 floats in one run, last index fastest;
//   nyq   = &S[1][1], the n1 rows of 2*n2 floats of the third-axis Nyquist
//           plane, one after the other.
// Input: the half spectrum (coefficient (k1, k2, k3), k3 < n3/2, at
// field[(k1*n2 + k2)*n3 + 2*k3] (real) and + 1 (imaginary); k3 = n3/2 at
// nyq[k1*2*n2 + 2*k2] and + 1). Output: the real field, value (j1, j2, j3) at
// field[(j1*n2 + j2)*n3 + j3], with the sign and scaling brisolt.h states.
// n1, n2 are powers of two (1 allowed), n3 a power of two >= 2.
// Afterwards nyq holds intermediate values of no further use; they need not
// match what rlft3 leaves there.
#ifndef BRISOLT_FAST_TRANSFORM_HPP
#define BRISOLT_FAST_TRANSFORM_HPP

#include <cstddef>

#include "grid/box_part.hpp"
#include "transform/line_batch.hpp"

namespace brisolt::detail {

// The values a transform leaves final.
enum class TransformOutput {
  whole,  // every value, as rlft3 leaves it
  quarter // the quarter j2 < n2/2, j3 < n3/2 of every first-axis plane (the box a
          // user asked for), sparing the first-axis transforms of the columns that
          // only the rest needs: three quarters of them; the rest holds
          // intermediate values
};

void inverseRealFft3d(float *field, float *nyq, std::size_t n1, std::size_t n2, std::size_t n3,
                      int threads, KernelChoice kernels = KernelChoice::best,
                      TransformOutput output = TransformOutput::whole);

// The same transform in two steps, for a box whose first-axis planes are
// spread over several processes:
//  1. inverseRealFft3dPlanes: the mixing step and the transforms along the
//     third and second axes of the planes of a part (field and nyq hold the
//     part's planes, HalfSpectrum's layout);
//  2. inverseFirstAxis: the transforms along the first axis of `count`
//     complex columns of n1 elements each, gathered from every part: element
//     x of column c at columns[2 * (x * count + c)] (real) and + 1.
// Step 2 on the n2 * n3/2 columns of the planes after step 1 on every part
// gives inverseRealFft3d's bits; any split of the columns does too.
void inverseRealFft3dPlanes(float *field, float *nyq, std::size_t n1, std::size_t n2,
                            std::size_t n3, const BoxPart &part, int threads,
                            KernelChoice kernels = KernelChoice::best);
void inverseFirstAxis(float *columns, std::size_t n1, std::size_t count, int threads,
                      KernelChoice kernels = KernelChoice::best);

// The heap bytes one inverseRealFft3d call allocates: its tables and the
// scratch of every thread. A failed allocation throws brisolt::OutOfMemory.
std::size_t inverseRealFft3dWorkingBytes(std::size_t n1, std::size_t n2, std::size_t n3,
                                         int threads);

} // namespace brisolt::detail

#endif
