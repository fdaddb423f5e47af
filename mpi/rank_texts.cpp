/*
 * Collects one text per rank on rank 0, and builds on that a check that all ranks make together
 * after a step. Lengths are gathered first, because rank 0 needs them to place texts of different
 * sizes in one buffer.
 */
#include "mpi/rank_texts.hpp"

namespace galevox::mpi {

std::vector<std::string> gatherTexts(const std::string &mine, MPI_Comm comm) {
  int rank = 0, ranks = 1;
  MPI_Comm_rank(comm, &rank);
  MPI_Comm_size(comm, &ranks);
  const int length = static_cast<int>(mine.size());
  std::vector<int> lengths(ranks), offsets(ranks);
  MPI_Gather(&length, 1, MPI_INT, lengths.data(), 1, MPI_INT, 0, comm);
  std::string all;
  if (rank == 0) {
    // Running sums: lengths 3, 0 and 5 give offsets 0, 3 and 3, and a buffer of 8 characters.
    for (int r = 0, at = 0; r < ranks; at += lengths[r], ++r)
      offsets[r] = at;
    all.resize(offsets.back() + lengths.back());
  }
  MPI_Gatherv(mine.data(), length, MPI_CHAR, all.data(), lengths.data(), offsets.data(), MPI_CHAR,
              0, comm);
  std::vector<std::string> texts;
  if (rank == 0)
    for (int r = 0; r < ranks; ++r)
      texts.push_back(all.substr(offsets[r], lengths[r]));
  return texts;
}

bool allSucceeded(const std::string &failure, MPI_Comm comm, std::string *report) {
  int failed = failure.empty() ? 0 : 1, anyFailed = 0;
  MPI_Allreduce(&failed, &anyFailed, 1, MPI_INT, MPI_MAX, comm);
  if (!anyFailed)
    return true;
  // All ranks hold the same anyFailed, so they all enter this collective call or none does.
  // Elsewhere than on rank 0 the result is empty and report is left alone.
  const std::vector<std::string> texts = gatherTexts(failure, comm);
  for (std::size_t r = 0; r < texts.size(); ++r)
    if (!texts[r].empty())
      *report += "rank " + std::to_string(r) + ": " + texts[r] + "\n";
  return false;
}

} // namespace galevox::mpi
