// Many independent complex lines transformed at once. A batch holds `lanes`
// lines of the same power-of-two length n in split form: row k carries element k
// of every line, first the real parts of all lanes, then the imaginary parts.
// Each SIMD lane is one line, so every lane performs exactly the scalar
// radix-2 butterfly sequence on its own line; only the order in which lines and
// independent butterflies are visited differs from a line-by-line transform.
#ifndef BRISOLT_LINE_BATCH_HPP
#define BRISOLT_LINE_BATCH_HPP

#include <cstddef>
#include <cstdint>

#include "transform/transform_twiddles.hpp"

namespace brisolt::detail {

// Lanes of a batch come in multiples of this (the widest SIMD vector in floats).
constexpr std::size_t kLaneMultiple = 8;
// Alignment of batch storage in bytes.
constexpr std::size_t kBatchAlignment = 64;

struct LineBatch {
  float *rows;       // n rows of 2 * lanes floats, kBatchAlignment-aligned
  std::size_t n;     // line length, a power of two
  std::size_t lanes; // a multiple of kLaneMultiple
  float *row(std::size_t k) const { return rows + 2 * k * lanes; }
};

// The lines of one batch inside an interleaved complex array (real part, then
// imaginary part of each element).
struct LineSet {
  float *first;              // element 0 of line 0
  std::size_t elementStride; // floats from one element of a line to the next
  std::size_t lineStride;    // floats from one line to the next
  std::size_t count;         // lines in the batch, at most its lanes
  // Line held by each lane when lanes do not follow line order (only for
  // lines whose elements are consecutive); null for lane l = line l.
  const std::uint32_t *lineOfLane = nullptr;
};

enum class KernelChoice {
  best,    // the widest vector unit this processor offers
  avx2,    // AVX2 where the processor has it, else portable (for tests on wider units)
  portable // the baseline x86-64 vector unit, available everywhere
};

// Whether a choice takes AVX2 (or wider) kernels on this processor.
bool usesAvx2(KernelChoice choice);
// Whether a choice takes AVX-512 kernels, where there are any.
bool usesAvx512(KernelChoice choice);

struct BatchKernels {
  // Loads the lines into the batch, element e into row rowOf[e]; unused lanes
  // are zeroed.
  void (*gather)(const LineSet &lines, const std::uint32_t *rowOf, const LineBatch &batch);
  // Stores row k of the batch as element k of each line.
  void (*scatter)(const LineBatch &batch, const LineSet &lines);
  // All radix-2 decimation-in-time stages on bit-reversed rows.
  void (*butterflies)(const LineBatch &batch, const StageTwiddles &twiddles);
  // Regroups a batch by its other index: row rowOfLane[l] of `to`, lane k,
  // takes row k, lane l of `from`. Rows and lanes of `from` come in multiples
  // of kLaneMultiple and `to` has as many lanes as `from` has rows.
  void (*regroup)(const LineBatch &from, const std::uint32_t *rowOfLane, const LineBatch &to);
  // Mixing step on whole rows: lane l of row `low` (a frequency) with lane l
  // of row `high` (its mirror) under the twiddle (cr, ci), lanes a multiple of
  // kLaneMultiple; `low`'s results are stored first.
  void (*mixRows)(float *low, float *high, std::size_t lanes, double cr, double ci);
};

const BatchKernels &batchKernels(KernelChoice choice);

} // namespace brisolt::detail

#endif
