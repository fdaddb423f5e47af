/*
 * Carries box outcomes from the other ranks to rank 0, which records them by box index and
 * rewrites the set's index after each success. An outcome travels as one message of bytes, and a
 * rank ends with an empty message under the done tag. Rank 0 polls with receiveArrived while it
 * has work of its own, then blocks in receiveRest until the others are done, and finish prints the
 * result.
 */
#include "mpi/set_index_keeper.hpp"

#include <cstdio>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

#include "driver/base/file_errors.hpp"
#include "driver/files/set_index.hpp"

namespace galevox::mpi {
namespace {

constexpr int kOutcomeTag = 41, kDoneTag = 42;

// An outcome as bytes: index, success, and the line after its length (names
// may hold any character). Rank 0 makes the index row from the box's
// metadata file itself.
std::string encode(std::size_t index, const CaseOutcome &outcome) {
  // Three 8-byte numbers precede the line: box 5, succeeded, with a line of 10 characters gives 5,
  // 1, 10 and a message of 34 bytes.
  const std::uint64_t head[3] = {index, outcome.succeeded ? 1u : 0u, outcome.line.size()};
  std::string bytes(reinterpret_cast<const char *>(head), sizeof head);
  return bytes + outcome.line;
}

std::pair<std::size_t, CaseOutcome> decode(const std::string &bytes) {
  std::uint64_t head[3] = {};
  std::memcpy(head, bytes.data(), sizeof head);
  CaseOutcome outcome;
  outcome.succeeded = head[1] == 1;
  outcome.line = bytes.substr(sizeof head, head[2]);
  return {static_cast<std::size_t>(head[0]), outcome};
}

} // namespace

void OutcomeSender::send(std::size_t index, const CaseOutcome &outcome) {
  // MPI may read the bytes after send has returned. A deque leaves its elements in place as it
  // grows, whereas a growing vector would move a short string's characters away from a pending
  // send.
  const std::string &bytes = messages_.emplace_back(encode(index, outcome));
  sends_.emplace_back();
  MPI_Isend(bytes.data(), static_cast<int>(bytes.size()), MPI_CHAR, 0, kOutcomeTag, comm_,
            &sends_.back());
}

void OutcomeSender::done() {
  sends_.emplace_back();
  MPI_Isend(nullptr, 0, MPI_CHAR, 0, kDoneTag, comm_, &sends_.back());
  MPI_Waitall(static_cast<int>(sends_.size()), sends_.data(), MPI_STATUSES_IGNORE);
}

SetIndexKeeper::SetIndexKeeper(const CaseSetPlan &plan,
                               const std::map<std::size_t, SetIndexRow> &kept, MPI_Comm comm,
                               IndexWriter write)
    : plan_(plan), comm_(comm), write_(std::move(write)), rows_(kept) {
  for (const auto &entry : kept)
    lines_[entry.first] = {true, keptCaseLine(plan, entry.first)};
  if (!kept.empty())
    publish();
}

void SetIndexKeeper::add(std::size_t index, const CaseOutcome &outcome) {
  lines_[index] = {outcome.succeeded, outcome.line};
  // A failed box has a line to print but no index row, so the index need not be written again.
  if (!outcome.succeeded)
    return;
  rows_[index] = outcome.row;
  publish();
}

void SetIndexKeeper::publish() {
  std::vector<SetIndexRow> ordered;
  // The map is ordered by box index, so the rows come out in the set's order whichever box
  // finished first.
  for (const auto &entry : rows_)
    ordered.push_back(entry.second);
  try {
    write_(ordered);
    indexFailure_.clear();
  } catch (const FileError &e) { // tried again with the next box; reported if the last fails
    indexFailure_ = "cannot write " + e.describe();
  }
}

void SetIndexKeeper::receive(int source, int tag, int count) {
  std::string bytes(static_cast<std::size_t>(count), '\0');
  MPI_Recv(bytes.data(), count, MPI_CHAR, source, tag, comm_, MPI_STATUS_IGNORE);
  // The done message is empty, so it must be caught before decode copies a 24-byte head from it.
  if (tag == kDoneTag) {
    ++ranksDone_;
    return;
  }
  const auto [index, outcome] = decode(bytes);
  add(index, withIndexRow(plan_, index, outcome));
}

void SetIndexKeeper::receiveArrived() {
  for (;;) {
    int arrived = 0, count = 0;
    MPI_Status status;
    // Probes for outcomes alone, which leaves done messages waiting for receiveRest.
    MPI_Iprobe(MPI_ANY_SOURCE, kOutcomeTag, comm_, &arrived, &status);
    if (!arrived)
      return;
    MPI_Get_count(&status, MPI_CHAR, &count);
    receive(status.MPI_SOURCE, kOutcomeTag, count);
  }
}

void SetIndexKeeper::receiveRest() {
  int ranks = 1;
  MPI_Comm_size(comm_, &ranks);
  while (ranksDone_ < ranks - 1) {
    int count = 0;
    MPI_Status status;
    // Messages from one rank match this probe in the order they were sent, so its done message is
    // seen after its last outcome.
    MPI_Probe(MPI_ANY_SOURCE, MPI_ANY_TAG, comm_, &status);
    MPI_Get_count(&status, MPI_CHAR, &count);
    receive(status.MPI_SOURCE, status.MPI_TAG, count);
  }
}

int SetIndexKeeper::finish() {
  int status = 0;
  for (const auto &[index, line] : lines_) {
    if (line.first) {
      writeStandardOutput(line.second + "\n");
    } else {
      std::fprintf(stderr, "galevox-mpi: %s\n", line.second.c_str());
      status = 1;
    }
  }
  if (!indexFailure_.empty()) {
    std::fprintf(stderr, "galevox-mpi: %s\n", indexFailure_.c_str());
    status = 1;
  }
  return status;
}

KeeperHeardDuringSynthesis::KeeperHeardDuringSynthesis(SetIndexKeeper &keeper)
    : keeper_(keeper), installed_([this](int, std::int64_t, std::int64_t) {
        // After a failure later reports do nothing, so the first exception is the one
        // rethrowFailure throws.
        if (failure_)
          return;
        try { // nothing may unwind through the library
          keeper_.receiveArrived();
        } catch (...) {
          failure_ = std::current_exception();
        }
      }) {}

void KeeperHeardDuringSynthesis::rethrowFailure() const {
  if (failure_)
    std::rethrow_exception(failure_);
}

} // namespace galevox::mpi
