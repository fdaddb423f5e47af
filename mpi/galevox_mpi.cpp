// galevox-mpi: galevox's options and files on MPI ranks.
//   One box is spread over all ranks (distributed_box.hpp): no rank holds
//   the whole buffer.
//   A batch (--seeds) is a work queue: every rank runs whole boxes with its
//   own threads and buffer and writes their files itself; rank 0 prints the
//   summary. A failed box is reported with its seed and rank, the others still
//   complete, and the exit status is the worst of all.
//   exit 0 success, 1 I/O or memory failure, 2 usage or input error.
#include <mpi.h>
#include <unistd.h>

#include <brisolt/brisolt.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli_support/cases_options.hpp"
#include "cli_support/galevox_options.hpp"
#include "cli_support/progress_display.hpp"
#include "cli_support/tool_exit.hpp"
#include "cli_support/tool_version.hpp"
#include "driver/base/file_errors.hpp"
#include "driver/base/run_errors.hpp"
#include "driver/run/planned_box.hpp"
#include "driver/run/runner.hpp"
#include "mpi/case_set_ranks.hpp"
#include "mpi/distributed_box.hpp"
#include "mpi/rank_texts.hpp"
#include "mpi/seed_queue.hpp"

using namespace galevox;
using namespace galevox::cli;
using galevox::mpi::gatherTexts;
using galevox::mpi::SeedQueue;

namespace {

struct RankOutcome {
  std::int64_t index;
  bool succeeded;
  std::string message;
};

// "index<TAB>0|1<TAB>message<LF>" records, for the gather on rank 0.
std::string serialise(const std::vector<RankOutcome> &outcomes) {
  std::string text;
  for (const RankOutcome &o : outcomes)
    text += std::to_string(o.index) + "\t" + (o.succeeded ? "1" : "0") + "\t" + o.message + "\n";
  return text;
}

std::vector<RankOutcome> parse(const std::string &text) {
  std::vector<RankOutcome> outcomes;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const std::size_t a = line.find('\t'), b = line.find('\t', a + 1);
    outcomes.push_back({std::stoll(line.substr(0, a)), line[a + 1] == '1', line.substr(b + 1)});
  }
  return outcomes;
}

// Runs the boxes this rank takes from the queue in `runner`, its buffer
// allocated on first use.
std::vector<RankOutcome> runQueue(const RunPlan &plan, SeedQueue &queue, int rank, Runner &runner) {
  std::vector<RankOutcome> outcomes;
  for (std::int64_t index = queue.next(); index < static_cast<std::int64_t>(plan.boxes.size());
       index = queue.next()) {
    BoxOutcome outcome;
    try {
      if (runner.buffer() == nullptr)
        runner.allocate(plan.boxes.front(),
                        static_cast<std::int64_t>(plan.request.constraintLines.size()));
      outcome = runPlannedBox(plan, static_cast<std::size_t>(index), runner);
    } catch (...) { // the other ranks still wait for this one's report
      outcome = {false,
                 "seed " + std::to_string(plan.boxes[index].seed) + ": " + currentExit().what()};
    }
    outcomes.push_back({index, outcome.succeeded,
                        outcome.succeeded
                            ? outcome.message
                            : "rank " + std::to_string(rank) + ": " + outcome.message});
  }
  return outcomes;
}

// The plan's one box over all ranks in `runner`; rank 0 shows the progress
// on `progress` (unless it is null) and reports.
int runOneBox(const RunPlan &plan, Runner &runner, int rank,
              std::unique_ptr<ProgressDisplay> progress) {
  BoxOutcome outcome;
  runner.withHooks(
      [&] { outcome = galevox::mpi::runDistributedBox(plan, MPI_COMM_WORLD, progress.get()); });
  progress.reset();
  int status = outcome.succeeded ? kSuccess : kFailure;
  if (rank == 0) {
    if (outcome.succeeded) {
      writeStandardOutput(outcome.message + "\n");
      runner.keepFolder();
    } else {
      std::string message = outcome.message;
      while (!message.empty() && message.back() == '\n')
        message.pop_back();
      std::fprintf(stderr, "galevox-mpi: %s\n", message.c_str());
    }
  }
  MPI_Bcast(&status, 1, MPI_INT, 0, MPI_COMM_WORLD);
  return status;
}

// A load-case set and how to run it.
struct CasesJob {
  CaseSetPlan plan;
  CaseSetOptions options;
};

// What the command line asks for: a run of galevox's options, or a set.
struct Planned {
  std::optional<RunPlan> plan;
  std::optional<CasesJob> cases;
  bool quiet = false;
};

// `galevox-mpi cases FILE.toml ...`: the set's plan, or nothing for a dry run.
std::optional<Planned> planCasesJob(int argc, char **argv, int rank) {
  const CasesCommand command = parseCasesCommand(argc, argv, "galevox-mpi");
  CaseSetPlan plan = planCasesCommand(command, "galevox-mpi", rank == 0 ? stderr : nullptr);
  if (command.dryRun) {
    if (rank == 0)
      std::fputs(describeCaseSet(plan, estimatedSeconds(plan)).c_str(), stdout);
    return std::nullopt;
  }
  return Planned{std::nullopt, CasesJob{std::move(plan), command.set}, command.quiet};
}

// The command line's plan, or nothing when there is nothing to run (version,
// dry run). Throws Exit for --help and refusals.
std::optional<Planned> planJob(int argc, char **argv, int rank, int ranks) {
  if (argc > 1 && std::string(argv[1]) == "cases")
    return planCasesJob(argc - 1, argv + 1, rank);
  const CommandLine commandLine = parseCommandLine(argc, argv, "galevox-mpi");
  if (commandLine.showVersion) {
    if (rank == 0)
      printVersion("galevox-mpi");
    return std::nullopt;
  }
  Planned planned{planCommandLine(commandLine, "galevox-mpi", rank == 0 ? stderr : nullptr),
                  std::nullopt, commandLine.quiet};
  if (planned.plan->boxes.size() == 1 && ranks > 1 && !planned.plan->request.formats.raw)
    throw Exit(kUsage, "one box on several ranks is assembled in its u, v, w files: --format "
                       "must include raw (add bts, wnd or netcdf beside it)");
  if (commandLine.dryRun) {
    if (rank == 0)
      std::fputs(describePlan(*planned.plan).c_str(), stdout);
    return std::nullopt;
  }
  return planned;
}

// Every rank's runner of a run into `outDir` at `threads` threads: rank 0's
// makes the folder before any rank writes into it (none on any rank when it
// cannot), and only rank 0 speaks on standard output from here on: the
// library echoes every box.
std::unique_ptr<Runner> prepareRanks(const std::string &outDir, int threads, int rank,
                                     ProgressReport progress = {}) {
  std::unique_ptr<Runner> runner;
  int folderMade = 1;
  try {
    runner = std::make_unique<Runner>(
        RunSetup{rank == 0 ? std::optional<std::string>(outDir) : std::nullopt, threads,
                 std::move(progress), nullptr});
  } catch (const FolderError &) {
    std::fprintf(stderr, "galevox-mpi: %s\n", currentExit().what());
    folderMade = 0;
  }
  MPI_Bcast(&folderMade, 1, MPI_INT, 0, MPI_COMM_WORLD);
  if (!folderMade)
    return nullptr;
  if (rank != 0 && std::freopen("/dev/null", "w", stdout) == nullptr)
    throw std::runtime_error(std::string("cannot send standard output to /dev/null: ") +
                             std::strerror(errno));
  return runner;
}

// A load-case set over the ranks; the folder is kept once the set has run whole.
int runCases(const CasesJob &job, int rank) {
  const std::unique_ptr<Runner> runner = prepareRanks(job.plan.outDir, job.plan.threads, rank);
  if (!runner)
    return kFailure;
  const int status =
      galevox::mpi::runCaseSetOnRanks(job.plan, job.options, *runner, MPI_COMM_WORLD);
  if (rank == 0 && status == kSuccess) // else the folder goes again if it was made and is empty
    runner->keepFolder();
  return status;
}

int run(const RunPlan &plan, bool quiet, int rank) {
  if (plan.boxes.size() == 1 && plan.request.formats.raw) {
    std::unique_ptr<ProgressDisplay> progress;
    if (rank == 0 && !quiet)
      progress = std::make_unique<ProgressDisplay>(stderr, isatty(fileno(stderr)) == 1);
    ProgressReport report;
    if (progress)
      report = [display = progress.get()](int stage, std::int64_t done, std::int64_t total) {
        display->update(stage, done, total);
      };
    const std::unique_ptr<Runner> runner =
        prepareRanks(plan.outDir, plan.threads, rank, std::move(report));
    if (!runner)
      return kFailure;
    return runOneBox(plan, *runner, rank, std::move(progress));
  }
  const std::unique_ptr<Runner> runner = prepareRanks(plan.outDir, plan.threads, rank);
  if (!runner)
    return kFailure;
  SeedQueue queue(MPI_COMM_WORLD);
  const std::vector<RankOutcome> mine = runQueue(plan, queue, rank, *runner);

  const std::vector<std::string> texts = gatherTexts(serialise(mine), MPI_COMM_WORLD);
  int status = kSuccess;
  if (rank == 0) {
    std::vector<RankOutcome> all;
    for (const std::string &text : texts) {
      const std::vector<RankOutcome> some = parse(text);
      all.insert(all.end(), some.begin(), some.end());
    }
    std::sort(all.begin(), all.end(),
              [](const RankOutcome &a, const RankOutcome &b) { return a.index < b.index; });
    bool anySucceeded = false;
    for (const RankOutcome &o : all) {
      if (o.succeeded) {
        anySucceeded = true;
        writeStandardOutput(o.message + "\n");
      } else {
        std::fprintf(stderr, "galevox-mpi: %s\n", o.message.c_str());
        status = kFailure;
      }
    }
    if (anySucceeded)
      runner->keepFolder();
  }
  MPI_Bcast(&status, 1, MPI_INT, 0, MPI_COMM_WORLD);
  return status;
}

// Reports a failure of this rank and, with other ranks running, ends the job.
// The rank's own files went with the unwinding that brought it here.
int endJob(const std::string &name, const Exit &failure, int ranks) {
  std::fprintf(stderr, "%s: %s\n", name.c_str(), failure.what());
  if (ranks > 1) {
    std::fflush(stdout);
    std::fflush(stderr);
    MPI_Abort(MPI_COMM_WORLD, failure.status());
  }
  return failure.status();
}

} // namespace

int main(int argc, char **argv) {
  // Rank 0 of a load-case set listens for the other ranks' boxes from the
  // library's progress reports, which come on the main thread.
  int threading = 0;
  MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &threading);
  int rank = 0, ranks = 1;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &ranks);
  const std::string name = rank == 0 ? "galevox-mpi" : "galevox-mpi rank " + std::to_string(rank);
  const int status = runTool(name.c_str(), [&] {
    // Every rank plans from the same options, and they agree on the outcome
    // before any goes on: a refusal or error one rank meets alone still ends
    // them all. Rank 0 speaks for all when it failed too, else each failed rank.
    std::optional<Planned> planned;
    std::optional<Exit> refusal;
    try {
      planned = planJob(argc, argv, rank, ranks);
    } catch (...) {
      refusal = currentExit();
    }
    const int mine = refusal ? refusal->status() : kSuccess;
    int worst = mine, rank0Refused = refusal ? 1 : 0;
    MPI_Allreduce(&mine, &worst, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
    MPI_Bcast(&rank0Refused, 1, MPI_INT, 0, MPI_COMM_WORLD);
    if (refusal && (rank == 0 || !rank0Refused))
      throw *refusal;
    if (worst != kSuccess || !planned)
      return worst;
    // From here on the ranks part ways: whatever one meets that the run does
    // not turn into a report of its box ends the whole job, so that no rank
    // waits forever in a step the failed one never reaches.
    try {
      return planned->cases ? runCases(*planned->cases, rank)
                            : run(*planned->plan, planned->quiet, rank);
    } catch (...) {
      return endJob(name, currentExit(), ranks);
    }
  });
  MPI_Finalize();
  return status;
}
