// The inverse real transform in two sweeps over the field:
//  1. for each pair of mirrored first-axis planes: the mixing step, then the
//     complex transforms along the third and second axes of both planes while
//     they are in cache;
//  2. the complex transforms along the first axis, a batch of neighbouring
//     columns at a time, gathered into a contiguous scratch.
// This is the order of operations of rlft3's inverse up to the order in which
// independent lines are visited, so every value comes out bit for bit equal.
#include "transform/fast_transform.hpp"

#include <algorithm>
#include <atomic>
#include <vector>

#include <omp.h>
#include <xmmintrin.h>

#include "runtime/out_of_memory.hpp"
#include "runtime/team.hpp"
#include "transform/mix_formula.hpp"
#include "transform/real_transform_mix.hpp"
#include "transform/transform_twiddles.hpp"

namespace brisolt::detail {

namespace {

// Columns per first-axis batch: 32, so that each element of a batch is a run
// of 256 bytes in the field, while the team's batches take at most 2 MiB of
// scratch; longer columns and larger teams take fewer lanes (8 at least), so
// that the scratch stays small beside the field on any number of cores. On
// one or two threads 32 lanes transform a default box's component in about
// half the time 8 lanes take; from eight threads on, the lanes hardly matter,
// and at most eight threads transform the columns.
constexpr std::size_t kColumnLanes = 32;
constexpr std::size_t kTeamColumnFloats = std::size_t{1} << 19;
constexpr std::size_t kMostColumnThreads = 8;

std::size_t columnLanesFor(std::size_t n1, std::size_t team) {
  const std::size_t fitting = kTeamColumnFloats / team / (2 * n1) / kLaneMultiple * kLaneMultiple;
  return std::clamp(fitting, kLaneMultiple, kColumnLanes);
}
// Lines per batch within a plane.
constexpr std::size_t kPlaneLanes = 64;
// Largest plane (in floats) worked on whole in split layout.
constexpr std::size_t kSplitPlaneFloats = 32768;

std::size_t lanesFor(std::size_t lines, std::size_t most) {
  const std::size_t rounded = (lines + kLaneMultiple - 1) / kLaneMultiple * kLaneMultiple;
  return std::min(rounded, most);
}

using Scratch = AlignedArray<float>;

std::size_t teamOf(int threads) {
  return static_cast<std::size_t>(std::max(threads, 1));
}

// The first threads of a team, those that transform the first-axis columns.
std::size_t columnTeamOf(std::size_t team) {
  return std::min(team, kMostColumnThreads);
}

std::vector<std::uint32_t> mirrorTable(std::size_t n) {
  std::vector<std::uint32_t> table(n);
  for (std::size_t k = 0; k < n; k++)
    table[k] = static_cast<std::uint32_t>(mirrorIndex(k, n));
  return table;
}

// The sizes of one transform: axis lengths of the complex view, batch lanes
// and whether plane pairs are worked on whole in split layout.
struct Shape {
  // team: the threads that transform at once. firstAxisColumns: the columns
  // of the first-axis transforms when they are not the n2 * n3/2 columns of
  // the planes.
  Shape(std::size_t length1, std::size_t length2, std::size_t length3, std::size_t team,
        std::size_t firstAxisColumns = 0)
      : n1(length1), n2(length2), half3(length3 / 2), planeFloats(length2 * length3),
        columns(firstAxisColumns ? firstAxisColumns : n2 * half3),
        lanes1(lanesFor(columns, columnLanesFor(n1, columnTeamOf(team)))),
        lanes2(lanesFor(half3, kPlaneLanes)), lanes3(lanesFor(n2, kPlaneLanes)),
        split(n2 >= kLaneMultiple && half3 >= kLaneMultiple && planeFloats <= kSplitPlaneFloats) {}

  // A thread's scratch for the plane pairs, for the first-axis columns, for both.
  std::size_t planeScratchFloats() const {
    return std::max({n2 * 2 * lanes2, half3 * 2 * lanes3, split ? 3 * planeFloats : 0});
  }
  std::size_t columnScratchFloats() const { return n1 * 2 * lanes1; }
  std::size_t scratchFloats() const {
    return std::max(planeScratchFloats(), columnScratchFloats());
  }
  // Thread t's scratch in a team of `team`: first-axis batches for the
  // column threads only.
  std::size_t scratchFloats(std::size_t t, std::size_t team) const {
    return t < columnTeamOf(team) ? scratchFloats() : planeScratchFloats();
  }
  // The tables of a Transform: bit reversals of the three axes, mirror tables
  // of the second axis, mixing and stage twiddles.
  std::size_t tableBytes() const {
    const std::size_t largest = std::max({n1, n2, half3});
    return (n1 + n2 + half3 + 2 * n2) * sizeof(std::uint32_t) +
           2 * (2 * half3 / 4 + 1) * sizeof(double) +
           2 * (largest > 1 ? largest - 1 : 0) * sizeof(float);
  }

  std::size_t n1, n2, half3, planeFloats, columns;
  std::size_t lanes1, lanes2, lanes3;
  bool split;
};

// One axis of the complex view: its length, bit-reversal table and batch lanes.
struct Axis {
  Axis(std::size_t length, std::size_t batchLanes)
      : n(length), reversed(bitReversal(length)), lanes(batchLanes) {}
  std::size_t n;
  std::vector<std::uint32_t> reversed;
  std::size_t lanes;
};

// The first-axis columns a transform leaves final: the first `perRow` of
// each of `rows` rows of `rowStride` columns (the columns of one second-axis
// index form a row).
struct ColumnRows {
  std::size_t rows, rowStride, perRow;
};

ColumnRows columnRows(const Shape &shape, TransformOutput output) {
  if (output == TransformOutput::whole)
    return {1, shape.columns, shape.columns};
  // Column (j2, m) holds the values j3 = 2 m and 2 m + 1 of second-axis index j2.
  return {std::max<std::size_t>(shape.n2 / 2, 1), shape.half3, (shape.half3 + 1) / 2};
}

class Transform {
public:
  Transform(const HalfSpectrum &s, int threads, KernelChoice choice,
            TransformOutput output = TransformOutput::whole, std::size_t firstAxisColumns = 0)
      : s_(s), shape_(s.n1, s.n2, s.n3, teamOf(threads), firstAxisColumns), half3_(shape_.half3),
        planeFloats_(shape_.planeFloats), columns_(shape_.columns),
        columnRows_(columnRows(shape_, output)),
        axis1_(s.n1, lanesFor(columnRows_.perRow, shape_.lanes1)), axis2_(s.n2, shape_.lanes2),
        axis3_(half3_, shape_.lanes3), mixTwiddles_(s.n3, kInverse),
        stageTwiddles_(std::max({s.n1, s.n2, half3_}), kInverse), kernels_(batchKernels(choice)),
        split_(shape_.split), mirrorOfLane_(mirrorTable(s.n2)), rowOfMirrorLane_(s.n2) {
    for (std::size_t l = 0; l < s.n2; l++)
      rowOfMirrorLane_[l] = axis2_.reversed[mirrorOfLane_[l]];
  }

  // The part's pairs: the first planes of its pairs are its low planes.
  std::size_t firstPair() const { return s_.part.lowFirst; }
  std::size_t endPair() const { return s_.part.lowEnd; }
  std::size_t columnBatches() const { return columnRows_.rows * batchesPerRow(); }
  const Shape &shape() const { return shape_; }

  // Mixing step and the transforms along the third and second axes of
  // first-axis plane i and its mirror.
  void pair(std::size_t i, float *scratch) const {
    const std::size_t mirror = mirrorIndex(i, s_.n1);
    if (split_ && mirror != i) {
      splitPair(i, mirror, scratch);
      return;
    }
    mixRowPair(s_, i, mixTwiddles_);
    planeInPlace(i, scratch);
    if (mirror != i)
      planeInPlace(mirror, scratch);
  }

  // First axis of the columns of batch b: element x of column c at
  // field[2 * (x * columns + c)].
  void columnBatch(std::size_t b, float *scratch) const {
    const std::size_t inRow = (b % batchesPerRow()) * axis1_.lanes;
    const std::size_t first = (b / batchesPerRow()) * columnRows_.rowStride + inRow;
    lines(
        axis1_,
        {s_.field + 2 * first, 2 * columns_, 2, std::min(axis1_.lanes, columnRows_.perRow - inRow)},
        scratch);
  }

private:
  std::size_t batchesPerRow() const {
    return (columnRows_.perRow + axis1_.lanes - 1) / axis1_.lanes;
  }

  float *plane(std::size_t i) const { return s_.plane(i); }

  void lines(const Axis &axis, const LineSet &set, float *scratch) const {
    if (axis.n < 2)
      return;
    const LineBatch batch{scratch, axis.n, axis.lanes};
    kernels_.gather(set, axis.reversed.data(), batch);
    kernels_.butterflies(batch, stageTwiddles_);
    kernels_.scatter(batch, set);
  }

  // Third axis, then second axis of an already mixed plane, batch by batch.
  void planeInPlace(std::size_t i, float *scratch) const {
    float *base = plane(i);
    for (std::size_t j = 0; j < s_.n2; j += axis3_.lanes)
      lines(axis3_, {base + j * s_.n3, 2, s_.n3, std::min(axis3_.lanes, s_.n2 - j)}, scratch);
    for (std::size_t k = 0; k < half3_; k += axis2_.lanes)
      lines(axis2_, {base + 2 * k, s_.n3, 2, std::min(axis2_.lanes, half3_ - k)}, scratch);
  }

  // A pair of distinct mirrored planes, each held whole as one batch of its
  // third-axis lines (lanes: second-axis index). The mirror plane's lanes are
  // taken in mirrored order, so that every value meets its mixing partner in
  // the same lane. Mixing, third-axis transform, regrouping into second-axis
  // lines, second-axis transform, store.
  void splitPair(std::size_t i, std::size_t mirror, float *scratch) const {
    const std::size_t n2 = s_.n2;
    const LineBatch own{scratch, half3_, n2}, other{scratch + planeFloats_, half3_, n2};
    const LineBatch regrouped{scratch + 2 * planeFloats_, n2, half3_};
    const std::uint32_t *rowOf = axis3_.reversed.data();
    kernels_.gather({plane(i), 2, s_.n3, n2}, rowOf, own);
    kernels_.gather({plane(mirror), 2, s_.n3, n2, mirrorOfLane_.data()}, rowOf, other);

    // Zero frequency with the Nyquist plane (row 0 stays row 0 when reversed).
    float *nyqOfMirror = s_.nyquistRow(mirror), *nyqOfOwn = s_.nyquistRow(i);
    for (std::size_t l = 0; l < n2; l++) {
      float *s = nyqOfMirror + 2 * mirrorOfLane_[l];
      mixWithNyquist(own.rows[l], own.rows[n2 + l], s[0], s[1]);
    }
    for (std::size_t l = 0; l < n2; l++) {
      float *s = nyqOfOwn + 2 * l;
      mixWithNyquist(other.rows[l], other.rows[n2 + l], s[0], s[1]);
    }
    // Frequency m pairs with half3 - m; the quarter frequency pairs with
    // itself, row i strictly before its mirror.
    const std::size_t quarter = half3_ / 2;
    const std::vector<double> &cr = mixTwiddles_.re, &ci = mixTwiddles_.im;
    for (std::size_t m = 1; m < quarter; m++) {
      kernels_.mixRows(own.row(rowOf[m]), other.row(rowOf[half3_ - m]), n2, cr[m], ci[m]);
      kernels_.mixRows(other.row(rowOf[m]), own.row(rowOf[half3_ - m]), n2, cr[m], ci[m]);
    }
    kernels_.mixRows(own.row(rowOf[quarter]), other.row(rowOf[quarter]), n2, cr[quarter],
                     ci[quarter]);
    kernels_.mixRows(other.row(rowOf[quarter]), own.row(rowOf[quarter]), n2, cr[quarter],
                     ci[quarter]);

    kernels_.butterflies(own, stageTwiddles_);
    kernels_.regroup(own, axis2_.reversed.data(), regrouped);
    kernels_.butterflies(regrouped, stageTwiddles_);
    kernels_.scatter(regrouped, {plane(i), s_.n3, 2, half3_});

    kernels_.butterflies(other, stageTwiddles_);
    kernels_.regroup(other, rowOfMirrorLane_.data(), regrouped);
    kernels_.butterflies(regrouped, stageTwiddles_);
    kernels_.scatter(regrouped, {plane(mirror), s_.n3, 2, half3_});
  }

  HalfSpectrum s_;
  Shape shape_;
  std::size_t half3_, planeFloats_, columns_;
  ColumnRows columnRows_;
  Axis axis1_, axis2_, axis3_;
  MixTwiddles mixTwiddles_;
  StageTwiddles stageTwiddles_;
  const BatchKernels &kernels_;
  bool split_;
  std::vector<std::uint32_t> mirrorOfLane_, rowOfMirrorLane_;
};

// The scratch block of `floats` as alignedArray allocates it.
std::size_t scratchBytes(std::size_t floats) {
  return (floats * sizeof(float) + kBatchAlignment - 1) / kBatchAlignment * kBatchAlignment;
}

} // namespace

std::size_t inverseRealFft3dWorkingBytes(std::size_t n1, std::size_t n2, std::size_t n3,
                                         int threads) {
  const std::size_t team = teamOf(threads);
  const Shape shape(n1, n2, n3, team);
  std::size_t bytes = shape.tableBytes();
  for (std::size_t t = 0; t < team; t++)
    bytes += sizeof(Scratch) + scratchBytes(shape.scratchFloats(t, team));
  return bytes;
}

namespace {

// Runs work(thread's scratch, thread) on a team of threads, with every
// scratch (floats(thread) floats) allocated up front on the calling thread
// (so that a failure is thrown there and not inside the parallel region) and
// every thread computing under the caller's floating-point control
// (rounding, flushing of subnormal numbers), as the caller's own thread would.
template <typename Floats, typename Work> void onTeam(int threads, Floats floats, Work work) {
  const int team = std::max(threads, 1);
  std::vector<Scratch> scratches;
  scratches.reserve(team);
  for (int t = 0; t < team; t++)
    scratches.push_back(alignedArray<float>(floats(static_cast<std::size_t>(t)), kBatchAlignment));
  const unsigned int callersControl = _mm_getcsr();
  runOnTeam(team, [&](int thread) {
    const unsigned int ownControl = _mm_getcsr();
    _mm_setcsr(callersControl);
    work(scratches[static_cast<std::size_t>(thread)].get(), static_cast<std::size_t>(thread));
    if (thread != 0) // the pool threads get their own control back
      _mm_setcsr(ownControl);
  });
}

// The pairs of the part of a transform, shared out among the team (inside
// its parallel region); the loop's closing barrier is `done`.
void pairsOnTeam(const Transform &transform, float *scratch, TeamOrder &done) {
  const long first = static_cast<long>(transform.firstPair());
  const long end = static_cast<long>(transform.endPair());
#pragma omp for schedule(dynamic)
  for (long p = first; p < end; p++) {
    transform.pair(static_cast<std::size_t>(p), scratch);
    done.before();
  }
  done.after();
}

// The first-axis batches, shared out among the column threads of the team
// (inside its parallel region; the others go on to its end).
class ColumnBatches {
public:
  ColumnBatches(const Transform &transform, int threads)
      : transform_(transform), team_(teamOf(threads)), columnTeam_(columnTeamOf(team_)),
        batches_(transform.columnBatches()) {}

  std::size_t scratchFloats(std::size_t thread) const {
    return transform_.shape().scratchFloats(thread, team_);
  }
  void transform(float *scratch, std::size_t thread) {
    if (thread >= columnTeam_)
      return;
    for (std::size_t b = next_.fetch_add(1); b < batches_; b = next_.fetch_add(1))
      transform_.columnBatch(b, scratch);
  }

private:
  const Transform &transform_;
  std::size_t team_, columnTeam_, batches_;
  std::atomic<std::size_t> next_{0};
};

} // namespace

void inverseRealFft3d(float *field, float *nyq, std::size_t n1, std::size_t n2, std::size_t n3,
                      int threads, KernelChoice kernels, TransformOutput output) {
  const Transform transform({field, nyq, n1, n2, n3, BoxPart::whole(n1)}, threads, kernels, output);
  ColumnBatches batches(transform, threads);
  TeamOrder pairsDone;
  onTeam(
      threads, [&](std::size_t t) { return batches.scratchFloats(t); },
      [&](float *scratch, std::size_t t) {
        pairsOnTeam(transform, scratch, pairsDone);
        batches.transform(scratch, t);
      });
}

void inverseRealFft3dPlanes(float *field, float *nyq, std::size_t n1, std::size_t n2,
                            std::size_t n3, const BoxPart &part, int threads,
                            KernelChoice kernels) {
  const Transform transform({field, nyq, n1, n2, n3, part}, threads, kernels);
  TeamOrder pairsDone;
  onTeam(
      threads, [&](std::size_t) { return transform.shape().planeScratchFloats(); },
      [&](float *scratch, std::size_t) { pairsOnTeam(transform, scratch, pairsDone); });
}

void inverseFirstAxis(float *columns, std::size_t n1, std::size_t count, int threads,
                      KernelChoice kernels) {
  // Planes of a single line with `count` columns: only their first axis is used.
  const Transform transform({columns, nullptr, n1, 1, 2, BoxPart::whole(n1)}, threads, kernels,
                            TransformOutput::whole, count);
  // Only the column threads have work here.
  const int team = static_cast<int>(columnTeamOf(teamOf(threads)));
  ColumnBatches batches(transform, team);
  onTeam(
      team, [&](std::size_t t) { return batches.scratchFloats(t); },
      [&](float *scratch, std::size_t t) { batches.transform(scratch, t); });
}

} // namespace brisolt::detail
