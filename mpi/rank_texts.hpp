// Texts from every rank, collected on rank 0 in rank order.
#ifndef GALEVOX_MPI_RANK_TEXTS_HPP
#define GALEVOX_MPI_RANK_TEXTS_HPP

#include <mpi.h>

#include <string>
#include <vector>

namespace galevox::mpi {

// Every rank's text on rank 0 (empty elsewhere). Collective.
std::vector<std::string> gatherTexts(const std::string &mine, MPI_Comm comm);

// Collective check after a step that may fail on any rank: an empty `failure`
// means this rank succeeded. Returns, on every rank, whether all succeeded;
// rank 0 gets the failures in `report`, one "rank R: failure" line each.
bool allSucceeded(const std::string &failure, MPI_Comm comm, std::string *report);

} // namespace galevox::mpi

#endif
