// The index of a load-case set run over the ranks, kept current on rank 0:
// every rank sends rank 0 the outcome of each box it finishes, and rank 0
// republishes the index with the driver's writer as soon as it learns of one
// (between its own boxes and at the progress reports of its own synthesis),
// so that a job ended at its time limit resumes from the boxes it finished.
#ifndef GALEVOX_MPI_SET_INDEX_KEEPER_HPP
#define GALEVOX_MPI_SET_INDEX_KEEPER_HPP

#include <mpi.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "driver/run/library_hooks.hpp"
#include "driver/sets/case_set.hpp"
#include "driver/sets/case_set_run.hpp"

namespace galevox::mpi {

// On a rank other than 0: the outcomes of its boxes, sent to rank 0 without
// waiting for rank 0 to take them (it may be in a box of its own).
class OutcomeSender {
public:
  explicit OutcomeSender(MPI_Comm comm) : comm_(comm) {}
  void send(std::size_t index, const CaseOutcome &outcome);
  // Tells rank 0 that this rank takes no more boxes, and waits until rank 0
  // has taken every message.
  void done();

private:
  MPI_Comm comm_;
  std::deque<std::string> messages_; // each held until its send is complete
  std::vector<MPI_Request> sends_;
};

// Rank 0's account of the set.
class SetIndexKeeper {
public:
  // Publishes the index's rows (throws FileError when it cannot).
  using IndexWriter = std::function<void(const std::vector<SetIndexRow> &rows)>;

  // Starts from the boxes --resume keeps (the index is republished with them).
  SetIndexKeeper(const CaseSetPlan &plan, const std::map<std::size_t, SetIndexRow> &kept,
                 MPI_Comm comm, IndexWriter write);

  // A finished box with its index row (withIndexRow): rank 0's own, or one
  // another rank sent.
  void add(std::size_t index, const CaseOutcome &outcome);
  // Takes every outcome that has arrived, without waiting.
  void receiveArrived();
  // Waits for the outcomes of the other ranks until each is done.
  void receiveRest();
  // Prints the boxes' lines in the set's order and the failures, and returns
  // the exit status: 0, or 1 when a box or the index failed.
  int finish();

private:
  void publish();
  void receive(int source, int tag, int count);

  const CaseSetPlan &plan_;
  MPI_Comm comm_;
  IndexWriter write_;
  int ranksDone_ = 0;
  std::map<std::size_t, SetIndexRow> rows_;
  std::map<std::size_t, std::pair<bool, std::string>> lines_;
  std::string indexFailure_;
};

// While it lives, every progress report of rank 0's synthesis first takes the
// outcomes that have arrived (the report then goes on to any earlier callback).
class KeeperHeardDuringSynthesis {
public:
  explicit KeeperHeardDuringSynthesis(SetIndexKeeper &keeper);
  KeeperHeardDuringSynthesis(const KeeperHeardDuringSynthesis &) = delete;
  KeeperHeardDuringSynthesis &operator=(const KeeperHeardDuringSynthesis &) = delete;

  // What failed while a report was heard, held until the library returned.
  void rethrowFailure() const;

private:
  SetIndexKeeper &keeper_;
  std::exception_ptr failure_;
  ProgressInstalled installed_; // last: taken away first
};

} // namespace galevox::mpi

#endif
