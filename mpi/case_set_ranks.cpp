#include "case_set_ranks.hpp"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "driver/base/file_errors.hpp"
#include "driver/base/run_errors.hpp"
#include "driver/run/box_buffer.hpp"
#include "driver/run/case_box.hpp"
#include "rank_texts.hpp"
#include "run_options.hpp"
#include "seed_queue.hpp"

namespace galevox::mpi {
namespace {

constexpr int kSuccess = 0, kFailure = 1, kUsage = 2;

// "index<TAB>0|1<TAB>line" records, for the gather on rank 0, which makes the
// index rows from the boxes' metadata files itself.
std::string record(std::size_t index, const CaseOutcome &outcome) {
  return std::to_string(index) + "\t" + (outcome.succeeded ? "1" : "0") + "\t" + outcome.line +
         "\n";
}

// Runs the cases this rank takes from the queue, skipping the kept ones.
std::string runQueue(const CaseSetPlan &plan, const std::vector<char> &kept, MPI_Comm comm) {
  int rank = 0;
  MPI_Comm_rank(comm, &rank);
  SeedQueue queue(comm);
  BoxBuffer buffer;
  std::string records;
  for (std::int64_t next = queue.next(); next < static_cast<std::int64_t>(plan.cases.size());
       next = queue.next()) {
    const auto index = static_cast<std::size_t>(next);
    if (kept[index])
      continue;
    CaseOutcome outcome;
    try {
      if (!buffer.data)
        buffer = allocateBoxBuffer(largestBox(plan));
      outcome = runCase(plan, index, buffer.data.get());
    } catch (const std::exception &e) { // the other ranks still wait for this one's records
      outcome = {false, plan.cases[index].name + ": " + e.what(), {}};
    }
    if (!outcome.succeeded)
      outcome.line = "rank " + std::to_string(rank) + ": " + outcome.line;
    records += record(index, outcome);
  }
  return records;
}

} // namespace

int runCaseSetOnRanks(const CaseSetPlan &plan, const CaseSetOptions &options, MPI_Comm comm) {
  int rank = 0;
  MPI_Comm_rank(comm, &rank);
  std::map<std::size_t, SetIndexRow> kept;
  std::vector<char> keptFlags(plan.cases.size(), 0);
  int status = kSuccess;
  std::optional<SetIndexWriter> index; // rank 0 holds the set's lock for the whole run
  if (rank == 0) {
    try {
      index.emplace(plan.indexFile);
      checkSetFolder(plan, options); // again, now that no other run can change it
      kept = keptBoxes(plan, options);
    } catch (const FileError &e) {
      std::fprintf(stderr, "galevox-mpi: %s\n", e.describe().c_str());
      status = kFailure;
    } catch (const InputError &e) {
      std::fprintf(stderr, "galevox-mpi: %s\n", e.message(cli::optionName).c_str());
      status = kUsage;
    } catch (const BoxReadError &e) { // the index of an earlier run
      std::fprintf(stderr, "galevox-mpi: %s\n", e.what());
      status = kUsage;
    } catch (const BoxFileError &e) {
      std::fprintf(stderr, "galevox-mpi: %s\n", e.what());
      status = kFailure;
    }
    for (const auto &entry : kept)
      keptFlags[entry.first] = 1;
  }
  MPI_Bcast(&status, 1, MPI_INT, 0, comm);
  if (status != kSuccess)
    return status;
  MPI_Bcast(keptFlags.data(), static_cast<int>(keptFlags.size()), MPI_CHAR, 0, comm);

  const std::vector<std::string> texts = gatherTexts(runQueue(plan, keptFlags, comm), comm);
  if (rank == 0) {
    std::map<std::size_t, std::pair<bool, std::string>> lines;
    std::map<std::size_t, SetIndexRow> rows = kept;
    for (const auto &entry : kept)
      lines[entry.first] = {true, plan.cases[entry.first].name + ": whole from an earlier run, "
                                                                 "kept"};
    for (const std::string &text : texts) {
      std::istringstream in(text);
      for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');)
          fields.push_back(cell);
        fields.resize(3);
        const auto index = static_cast<std::size_t>(std::stoull(fields[0]));
        const bool succeeded = fields[1] == "1";
        lines[index] = {succeeded, fields[2]};
        if (!succeeded)
          continue;
        try {
          rows[index] = caseIndexRow(plan, index);
        } catch (const std::exception &e) { // BoxReadError, BoxFileError
          lines[index] = {false, plan.cases[index].name +
                                     ": its metadata file cannot be read back: " + e.what()};
        }
      }
    }
    for (const auto &[index, line] : lines) {
      if (line.first) {
        writeStandardOutput(line.second + "\n");
      } else {
        std::fprintf(stderr, "galevox-mpi: %s\n", line.second.c_str());
        status = kFailure;
      }
    }
    std::vector<SetIndexRow> ordered;
    for (const auto &entry : rows)
      ordered.push_back(entry.second);
    try {
      index->write(ordered);
    } catch (const FileError &e) {
      std::fprintf(stderr, "galevox-mpi: cannot write %s\n", e.describe().c_str());
      status = kFailure;
    }
  }
  MPI_Bcast(&status, 1, MPI_INT, 0, comm);
  return status;
}

} // namespace galevox::mpi
