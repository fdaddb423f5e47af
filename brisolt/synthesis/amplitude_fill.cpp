// Scheduling of the half-spectrum fill. Threads share nothing they write:
// the draws go to slots of slabs no colouring thread touches until the slab
// is announced as drawn, and each work item writes only its own wave vectors
// and their conjugate partners, which lie in the same slab pair and are
// drawn by no one.
#include "synthesis/amplitude_fill.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include <omp.h>

#include "brisolt/brisolt.h"
#include "colouring/cell_average_table.hpp"
#include "colouring/colouring.hpp"
#include "colouring/slab_colouring.hpp"
#include "draws/draws.hpp"
#include "grid/wave_grid.hpp"
#include "reporting/progress.hpp"
#include "runtime/pages_ahead.hpp"
#include "runtime/team.hpp"
#include "runtime/threads.hpp"
#include "synthesis/conditioning.hpp"

namespace brisolt::detail {

namespace {

// Slabs i and mirror(i) (one slab when they coincide), columns of column
// pairs [firstPair, endPair), pair p holding columns p + 1 and its mirror.
struct WorkItem {
  long slab, mirror, firstPair, endPair;
  long lastSlab() const { return std::max(slab, mirror); }
};

// Work items in the order in which their draws complete: slab 1, slab
// N1/2 + 1, then the pairs (i, N1 + 2 - i) for i = N1/2 down to 2. Each slab
// pair is cut into enough column blocks to keep every thread busy.
class Schedule {
public:
  // wholePairs: one item per slab pair.
  Schedule(const WaveGrid &grid, int threads, const BoxPart &part, bool wholePairs)
      : pairs_(grid.h2 + 1), n1_(grid.N1) {
    slabs_.reserve(slabCount(grid.N1));
    auto add = [&](long slab) {
      if (part.holds((std::size_t)slab - 1))
        slabs_.push_back(slab);
    };
    add(1);
    if (grid.h1 + 1 != 1)
      add(grid.h1 + 1);
    for (long i = grid.h1; i >= 2; i--)
      add(i);
    const long units = std::max((long)slabs_.size(), 1L);
    const long blocks =
        wholePairs ? 1L : std::clamp((16L * threads + units - 1) / units, 1L, pairs_);
    pairsPerBlock_ = (pairs_ + blocks - 1) / blocks;
    blocks_ = (pairs_ + pairsPerBlock_ - 1) / pairsPerBlock_;
  }

  static long slabCount(long N1) { return N1 / 2 + 1; }

  long size() const { return (long)slabs_.size() * blocks_; }

  bool take(WorkItem *item) {
    const long n = next_.fetch_add(1);
    if (n >= size())
      return false;
    const long slab = slabs_[n / blocks_];
    const long first = (n % blocks_) * pairsPerBlock_;
    *item = {slab, partnerIndex(slab, n1_), first, std::min(first + pairsPerBlock_, pairs_)};
    return true;
  }

private:
  std::vector<long> slabs_;
  long pairs_, n1_;
  long pairsPerBlock_ = 1, blocks_ = 1;
  std::atomic<long> next_{0};
};

float colour(const matrix3 &a, int r, const float g[3]) {
  return (a[r][0] * g[0] + a[r][1] * g[1]) + a[r][2] * g[2];
}

// Replaces the parked deviates of a wave vector by its coloured amplitudes
// and fills the conjugate partner on the two edge planes.
class AmplitudeWriter {
public:
  AmplitudeWriter(const WaveGrid &grid, const SpectrumSlots &slots, DeviateForm form, float fac)
      : grid_(grid), slots_(slots), form_(form), fac_(fac) {}

  void write(long i, long j, long l, const matrix3 &A) const {
    float *const slots[3] = {slots_.mode(0, i, j, l), slots_.mode(1, i, j, l),
                             slots_.mode(2, i, j, l)};
    float gRe[3], gIm[3];
    takeDeviates(form_, slots, gRe, gIm);
    const bool edgePlane = grid_.edgePlane(l);
    const bool ownPartner = grid_.ownPartner(i, j);
    for (int c = 0; c < 3; c++) {
      const float R = fac_ * colour(A, c, gRe);
      const float I = fac_ * colour(A, c, gIm);
      float *here = slots[c];
      here[0] = R;
      if (!edgePlane) {
        here[1] = I;
      } else if (ownPartner) {
        here[1] = 0.0f; // a real mode: its imaginary draw is not used
      } else {
        here[1] = I;
        float *there = slots_.mode(c, partnerIndex(i, grid_.N1), partnerIndex(j, grid_.N2), l);
        there[0] = R;
        there[1] = -I;
      }
    }
  }

private:
  const WaveGrid &grid_;
  const SpectrumSlots &slots_;
  DeviateForm form_;
  float fac_;
};

// Progress of the colouring in x-slabs, reported on the calling thread only.
class ProgressRelay {
public:
  explicit ProgressRelay(long slabs) : slabs_(slabs) {}
  void report(long done) {
    if (done < reported_)
      return;
    reported_ = done + 1;
    brisolt::reportProgress(BRISOLT_STAGE_COLOURING, done, slabs_);
  }

private:
  long slabs_;
  long reported_ = 0;
};

} // namespace

struct HalfSpectrumFill::Plan {
  Plan(float *const field[3], float *const nyquist[3], long N1, long N2, long N3, vector3 Lmax,
       float AlphaEpsilon, float L, float Gamma, long *SeedState, vector3 LimNormK, bool Terrain,
       bool ExtraHiFreqVariance, const BoxPart &boxPart, const DeviateSource::PartStart *start,
       LineConditioning *lineConditioning)
      : grid(N1, N2, N3, Lmax), part(boxPart), slots{{field[0], field[1], field[2]},
                                                     {nyquist[0], nyquist[1], nyquist[2]},
                                                     N2,
                                                     N3,
                                                     grid.M3,
                                                     boxPart},
        model({AlphaEpsilon, L, Gamma, Lmax, LimNormK, Terrain, ExtraHiFreqVariance, N1, N2, N3}),
        // Other options run on the calling thread through the exported routines.
        shared(model.shareable() && grid.exactMirrors()), threads(shared ? threadCount() : 1),
        cellAverages(grid, model, threads, boxPart),
        schedule(grid, threads, boxPart, lineConditioning != nullptr),
        conditioning(lineConditioning),
        deviates(start ? DeviateSource(boxPart, *start) : DeviateSource(SeedState, N1)),
        writer(grid, slots, deviates.form(), amplitudeScale(Lmax)), pages(slots), progress(N1) {}

  const WaveGrid grid;
  const BoxPart part;
  const SpectrumSlots slots;
  const ColouringModel model;
  const bool shared;
  const int threads;
  CellAverageTable cellAverages;
  Schedule schedule;
  LineConditioning *const conditioning;
  DeviateSource deviates;
  const AmplitudeWriter writer;
  PagesAhead pages;
  ProgressRelay progress;
  RisingCount drawnSlabs;
  std::atomic<long> finishedItems{0};

  void colourItem(const WorkItem &item) const;
  void prefetchColumns(const long slabs[2], int slabCount, long pair) const;
};

// Asks for the parked draws of a column pair ahead of use: the rows of twelve
// (slab, column, component) triples are too short for the hardware to detect.
void HalfSpectrumFill::Plan::prefetchColumns(const long slabs[2], int slabCount, long pair) const {
  const long columns[2] = {pair + 1, partnerIndex(pair + 1, grid.N2)};
  constexpr long kLineFloats = 64 / sizeof(float);
  for (int a = 0; a < slabCount; a++)
    for (long j : columns)
      for (int c = 0; c < 3; c++) {
        const float *row = slots.mode(c, slabs[a], j, 1);
        for (long k = 0; k < grid.N3; k += kLineFloats)
          __builtin_prefetch(row + k, 1);
        __builtin_prefetch(slots.mode(c, slabs[a], j, grid.M3), 1);
      }
}

// The wave vectors of one work item, coloured and written with their draws;
// a whole slab pair then gets its correction when the box is conditioned.
void HalfSpectrumFill::Plan::colourItem(const WorkItem &item) const {
  const long slabs[2] = {item.slab, item.mirror};
  const int slabCount = item.slab == item.mirror ? 1 : 2;
  const SlabColouring colouring(grid, model, cellAverages, shared);
  auto prefetch = [&](long pair) {
    if (pair + 1 < item.endPair)
      prefetchColumns(slabs, slabCount, pair + 1);
  };
  if (conditioning == nullptr) {
    colouring.colour(
        item.slab, item.mirror, item.firstPair, item.endPair,
        [this](long i, long j, long l, const matrix3 &A) { writer.write(i, j, l, A); }, prefetch);
    return;
  }
  const int thread = omp_get_thread_num();
  conditioning->beginPair(thread, item.slab);
  colouring.colour(
      item.slab, item.mirror, item.firstPair, item.endPair,
      [&](long i, long j, long l, const matrix3 &A) {
        writer.write(i, j, l, A);
        conditioning->record(thread, i, j, l, A);
      },
      prefetch);
  conditioning->correctPair(thread, item.slab, slots);
}

HalfSpectrumFill::HalfSpectrumFill(float *const field[3], float *const nyquist[3], long N1, long N2,
                                   long N3, vector3 Lmax, float AlphaEpsilon, float L, float Gamma,
                                   long *SeedState, vector3 LimNormK, bool Terrain,
                                   bool ExtraHiFreqVariance, LineConditioning *conditioning)
    : plan_(std::make_unique<Plan>(field, nyquist, N1, N2, N3, Lmax, AlphaEpsilon, L, Gamma,
                                   SeedState, LimNormK, Terrain, ExtraHiFreqVariance,
                                   BoxPart::whole((std::size_t)N1), nullptr, conditioning)) {}

HalfSpectrumFill::HalfSpectrumFill(float *const field[3], float *const nyquist[3], long N1, long N2,
                                   long N3, vector3 Lmax, float AlphaEpsilon, float L, float Gamma,
                                   vector3 LimNormK, bool ExtraHiFreqVariance, const BoxPart &part,
                                   const DeviateSource::PartStart &start,
                                   LineConditioning *conditioning)
    : plan_(std::make_unique<Plan>(field, nyquist, N1, N2, N3, Lmax, AlphaEpsilon, L, Gamma,
                                   nullptr, LimNormK, false, ExtraHiFreqVariance, part, &start,
                                   conditioning)) {}

namespace {

struct FlatViews {
  FlatViews(float ***Field[3], float **S[3]) {
    for (int c = 0; c < 3; c++) {
      field[c] = &Field[c][1][1][1];
      nyquist[c] = &S[c][1][1];
    }
  }
  float *field[3], *nyquist[3];
};

} // namespace

HalfSpectrumFill::HalfSpectrumFill(float ***Field[3], float **S[3], long N1, long N2, long N3,
                                   vector3 Lmax, float AlphaEpsilon, float L, float Gamma,
                                   long *SeedState, vector3 LimNormK, bool Terrain,
                                   bool ExtraHiFreqVariance)
    : HalfSpectrumFill(FlatViews(Field, S).field, FlatViews(Field, S).nyquist, N1, N2, N3, Lmax,
                       AlphaEpsilon, L, Gamma, SeedState, LimNormK, Terrain, ExtraHiFreqVariance) {}

HalfSpectrumFill::~HalfSpectrumFill() = default;

std::size_t HalfSpectrumFill::workingBytes(long N1, long N2, long N3) {
  return sizeof(Plan) + (std::size_t)Schedule::slabCount(N1) * sizeof(long) +
         CellAverageTable::workingBytes(N1, N2, N3);
}

int HalfSpectrumFill::threads() const {
  return plan_->threads;
}

long HalfSpectrumFill::draw() {
  return plan_->deviates.drawAll(plan_->grid, plan_->slots, plan_->drawnSlabs);
}

long HalfSpectrumFill::run() {
  Plan &p = *plan_;
  p.progress.report(0);
  long processed = 0;
  runOnTeam(p.threads, [&](int thread) {
    const bool caller = thread == 0;
    if (caller)
      processed = draw();
    colourDrawnSlabs(caller);
  });
  finish();
  return processed;
}

void HalfSpectrumFill::colour() {
  plan_->progress.report(0);
  runOnTeam(plan_->threads, [&](int thread) { colourDrawnSlabs(thread == 0); });
  finish();
}

// The share of one thread: cell-averaged region first, then work items as
// their slabs are drawn; while an item's slabs are not drawn yet, the pages
// ahead of the draws.
void HalfSpectrumFill::colourDrawnSlabs(bool caller) {
  Plan &p = *plan_;
  p.cellAverages.fill(omp_get_thread_num());
  WorkItem item;
  while (p.schedule.take(&item)) {
    for (long drawn = p.drawnSlabs.value(); drawn < item.lastSlab(); drawn = p.drawnSlabs.value())
      if (!p.pages.faultInAhead(p.part.heldBelow((std::size_t)drawn)))
        break;
    p.drawnSlabs.waitFor(item.lastSlab());
    p.colourItem(item);
    const long finished = p.finishedItems.fetch_add(1) + 1;
    if (caller)
      p.progress.report(finished * p.grid.N1 / p.schedule.size());
  }
}

void HalfSpectrumFill::finish() {
  Plan &p = *plan_;
  p.progress.report(p.grid.N1);
  for (int c = 0; c < 3 && p.part.holds(0); c++) {
    float *zero = p.slots.mode(c, 1, 1, 1); // the mean, never drawn
    zero[0] = 0.0f;
    zero[1] = 0.0f;
  }
  // The serial loop leaves phiInt's integrand context at the last element it
  // integrated; the region above was integrated with per-thread contexts.
  const SynthesisParameters &m = p.model.parameters();
  vector3 kLast;
  if (p.cellAverages.last(&kLast))
    phiInt(m.AlphaEpsilon, m.L, m.Gamma, kLast, m.Lmax, m.Terrain, 0.0025f, 2, 2);
}

} // namespace brisolt::detail
