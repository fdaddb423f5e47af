#include "mpi/distributed_box.hpp"

#include <brisolt/brisolt.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "driver/base/number_text.hpp"
#include "driver/base/run_errors.hpp"
#include "driver/base/test_pause.hpp"
#include "driver/files/box_file_set.hpp"
#include "driver/library/library_box.hpp"
#include "driver/library/library_failure.hpp"
#include "driver/run/box_constraint.hpp"
#include "driver/run/planned_box.hpp"
#include "driver/run/run_box.hpp"
#include "driver/run/runner.hpp"
#include "mpi/column_exchange.hpp"
#include "mpi/mapped_box.hpp"
#include "mpi/plane_files.hpp"
#include "mpi/rank_parts.hpp"
#include "mpi/rank_texts.hpp"

namespace galevox::mpi {

namespace {

// Bytes of the buffers of one column exchange: small beside a rank's planes,
// large enough for messages of useful size. Tests set a small budget through
// GALEVOX_TEST_EXCHANGE_BYTES to exchange many chunks on small boxes.
std::size_t exchangeBudget() {
  const char *test = std::getenv("GALEVOX_TEST_EXCHANGE_BYTES");
  return test != nullptr ? static_cast<std::size_t>(std::atoll(test)) : std::size_t{24} << 20;
}

// A rank's planes of the three components, and their Nyquist rows.
struct PartBuffers {
  std::unique_ptr<float[]> slabs, nyquist;
};

std::string allocate(PartBuffers &b, const RunParameters &p, std::size_t planes) {
  const std::size_t slabFloats = 4 * static_cast<std::size_t>(p.pointsWide * p.pointsHigh);
  const std::size_t rowFloats = 4 * static_cast<std::size_t>(p.pointsWide);
  b.slabs.reset(new (std::nothrow) float[3 * planes * slabFloats]);
  b.nyquist.reset(new (std::nothrow) float[3 * planes * rowFloats]);
  if (b.slabs && b.nyquist)
    return {};
  const double mib = double(3 * planes * (slabFloats + rowFloats) * sizeof(float)) / 1048576.0;
  return formatInCLocale("cannot allocate %.0f MiB for its %zu x-planes of the box", mib, planes);
}

// Rank 0's side of the file set: claimed before the synthesis, published after.
struct ClaimedFiles {
  std::optional<BoxFileSet> set;
  std::array<std::string, 3> temporaries, shown;
};

// Broadcasts the three temporary names from rank 0.
void shareNames(std::array<std::string, 3> &names, MPI_Comm comm) {
  for (std::string &name : names) {
    int length = static_cast<int>(name.size());
    MPI_Bcast(&length, 1, MPI_INT, 0, comm);
    name.resize(length);
    MPI_Bcast(name.data(), length, MPI_CHAR, 0, comm);
  }
}

} // namespace

BoxOutcome runDistributedBox(const RunPlan &plan, MPI_Comm comm, cli::ProgressDisplay *progress) {
  const auto start = std::chrono::steady_clock::now();
  const RunParameters &p = plan.boxes.front();
  int rank = 0, ranks = 1;
  MPI_Comm_rank(comm, &rank);
  MPI_Comm_size(comm, &ranks);
  std::string report;
  auto failed = [&] { return BoxOutcome{false, report}; };

  ClaimedFiles files;
  files.shown = {p.fileNames[0], p.fileNames[1], p.fileNames[2]};
  std::string failure;
  if (rank == 0) {
    failure = publishingFailure([&] {
      files.set.emplace(p, plan.request);
      files.temporaries = files.set->componentTemporaries();
    });
    if (failure.empty())
      failure = createPlaneFiles(p, files.temporaries, files.shown);
  }
  if (!allSucceeded(failure, comm, &report))
    return failed();
  shareNames(files.temporaries, comm);

  const std::vector<RankPart> parts = rankParts(p.pointsLong, ranks);
  const RankPart &mine = parts[rank];
  PartBuffers buffers;
  if (!allSucceeded(allocate(buffers, p, mine.planes.size()), comm, &report))
    return failed();

  // The draws of the part's first plane follow from the seed; the draws run
  // on to its high planes.
  const brisolt_box box = libraryBox(p);
  if (!mine.planes.empty()) {
    // A fatal exit of the library on this rank removes the files rank 0
    // claimed and reports a memory shortage, as a whole-box run does.
    const LibraryFailureGuard guard(p);
    brisolt_draw_state low;
    brisolt_draw_state_at(&box, mine.planes.front(), &low);
    const std::vector<ConstraintLine> &lines = plan.request.constraintLines;
    if (lines.empty()) {
      brisolt_part_colour(&box, mine.firstPair, mine.endPair, &low, nullptr, buffers.slabs.get(),
                          buffers.nyquist.get());
    } else {
      const std::vector<brisolt_constraint_line> converted = libraryLines(lines);
      brisolt_part_colour_constrained(
          &box, mine.firstPair, mine.endPair, &low, nullptr, buffers.slabs.get(),
          buffers.nyquist.get(), static_cast<std::int64_t>(converted.size()), converted.data());
    }
    brisolt_part_transform_planes(&box, mine.firstPair, mine.endPair, buffers.slabs.get(),
                                  buffers.nyquist.get());
  }
  buffers.nyquist.reset();
  const std::int64_t slabFloats = 4 * p.pointsWide * p.pointsHigh;
  ColumnExchange exchange(comm, p.pointsLong, slabFloats, parts, exchangeBudget());
  const std::int64_t componentFloats = static_cast<std::int64_t>(mine.planes.size()) * slabFloats;
  for (int c = 0; c < 3; ++c) {
    exchange.transform(buffers.slabs.get() + c * componentFloats);
    testPausePoint("transform");
    if (progress != nullptr)
      progress->update(BRISOLT_STAGE_TRANSFORM, c + 1, 3);
  }

  failure = writePlanes(p, files.temporaries, files.shown, mine.planes, buffers.slabs.get());
  buffers.slabs.reset();
  if (!allSucceeded(failure.empty() ? failure : "cannot write " + failure, comm, &report))
    return failed();
  if (rank != 0)
    return {true, std::string()};

  // Every plane is on disk: rank 0 measures the residual the parts do not
  // report, ends the run as a whole box's (the scaling goes back to the
  // files), writes the files that describe or convert it, and publishes the set.
  BoxRun run;
  run.failure = publishingFailure([&] {
    const MappedBox mapped(p, files.temporaries, files.shown);
    const BoxView whole = mapped.view().readOnly();
    double residual = 0.0;
    if (plan.request.description.constraints) {
      residual = largestResidual(whole, plan.request.constraintLines);
      checkConstrainedBox(whole, residual);
    }
    run.description = finishBox(mapped.view(), plan.request, residual);
    if (plan.request.scaling.method != ScalingRequest::Method::None)
      mapped.sync();
    files.set->writeAroundComponents(p, whole, run.description);
  });
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  run.seconds = seconds.count();
  return plannedOutcome(plan, 0, run, " on " + std::to_string(ranks) + " ranks");
}

} // namespace galevox::mpi
