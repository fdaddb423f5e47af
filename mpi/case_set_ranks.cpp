#include "mpi/case_set_ranks.hpp"

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli_support/run_options.hpp"
#include "cli_support/tool_exit.hpp"
#include "driver/base/file_errors.hpp"
#include "driver/base/run_errors.hpp"
#include "driver/files/set_index.hpp"
#include "driver/run/runner.hpp"
#include "mpi/seed_queue.hpp"
#include "mpi/set_index_keeper.hpp"

namespace galevox::mpi {
namespace {

// Runs case `index` in `runner`, its buffer allocated on first use; what
// fails is the box's outcome (the other ranks go on with theirs).
CaseOutcome runOne(const CaseSetPlan &plan, std::size_t index, Runner &runner, int rank) {
  CaseOutcome outcome;
  try {
    if (runner.buffer() == nullptr)
      runner.allocate(largestBox(plan));
    outcome = runCase(plan, index, runner);
  } catch (...) {
    outcome = {false, plan.cases[index].name + ": " + cli::currentExit().what(), {}};
  }
  if (!outcome.succeeded)
    outcome.line = "rank " + std::to_string(rank) + ": " + outcome.line;
  return outcome;
}

// Runs the cases this rank takes from the queue, skipping the kept ones. On
// rank 0 (`keeper`), every outcome goes to the index at once, and the other
// ranks' outcomes are taken in between and during its own syntheses.
void runQueue(const CaseSetPlan &plan, const std::vector<char> &kept, SetIndexKeeper *keeper,
              Runner &runner, MPI_Comm comm) {
  int rank = 0;
  MPI_Comm_rank(comm, &rank);
  SeedQueue queue(comm);
  OutcomeSender sender(comm);
  for (std::int64_t next = queue.next(); next < static_cast<std::int64_t>(plan.cases.size());
       next = queue.next()) {
    const auto index = static_cast<std::size_t>(next);
    if (kept[index])
      continue;
    if (keeper == nullptr) {
      sender.send(index, runOne(plan, index, runner, rank));
      continue;
    }
    keeper->receiveArrived();
    std::optional<CaseOutcome> outcome;
    {
      const KeeperHeardDuringSynthesis heard(*keeper);
      outcome = runOne(plan, index, runner, rank);
      heard.rethrowFailure();
    }
    keeper->add(index, *outcome);
  }
  if (keeper == nullptr)
    sender.done();
  else
    keeper->receiveRest();
}

} // namespace

int runCaseSetOnRanks(const CaseSetPlan &plan, const CaseSetOptions &options, Runner &runner,
                      MPI_Comm comm) {
  int rank = 0;
  MPI_Comm_rank(comm, &rank);
  std::map<std::size_t, SetIndexRow> kept;
  std::vector<char> keptFlags(plan.cases.size(), 0);
  int status = cli::kSuccess;
  std::optional<SetIndexWriter> index; // rank 0 holds the set's lock for the whole run
  if (rank == 0) {
    try {
      index.emplace(plan.indexFile);
      checkSetFolder(plan, options); // again, now that no other run can change it
      kept = keptBoxes(plan, options);
    } catch (const InputError &e) { // the folder, checked again under the set's lock
      std::fprintf(stderr, "galevox-mpi: %s\n", e.message(cli::optionName).c_str());
      status = cli::kUsage;
    } catch (...) { // the lock, the index of an earlier run, a box's metadata file
      const cli::Exit failure = cli::currentExit();
      std::fprintf(stderr, "galevox-mpi: %s\n", failure.what());
      status = failure.status();
    }
    for (const auto &entry : kept)
      keptFlags[entry.first] = 1;
  }
  MPI_Bcast(&status, 1, MPI_INT, 0, comm);
  if (status != cli::kSuccess)
    return status;
  MPI_Bcast(keptFlags.data(), static_cast<int>(keptFlags.size()), MPI_CHAR, 0, comm);

  if (rank == 0) {
    SetIndexKeeper keeper(plan, kept, comm,
                          [&index](const std::vector<SetIndexRow> &rows) { index->write(rows); });
    runQueue(plan, keptFlags, &keeper, runner, comm);
    status = keeper.finish();
  } else {
    runQueue(plan, keptFlags, nullptr, runner, comm);
  }
  MPI_Bcast(&status, 1, MPI_INT, 0, comm);
  return status;
}

} // namespace galevox::mpi
