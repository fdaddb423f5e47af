#include "mpi/column_exchange.hpp"

#include <brisolt/brisolt.h>

#include <algorithm>
#include <cstring>

namespace galevox::mpi {

namespace {

// Copies `count` complex values between a run in a plane and a run elsewhere.
void copyValues(float *to, const float *from, std::int64_t count) {
  std::memcpy(to, from, static_cast<std::size_t>(2 * count) * sizeof(float));
}

} // namespace

ColumnExchange::ColumnExchange(MPI_Comm comm, std::int64_t nx, std::int64_t planeFloats,
                               const std::vector<RankPart> &parts, std::size_t budgetBytes)
    : comm_(comm), nx_(nx), planeFloats_(planeFloats), columns_(planeFloats / 2), parts_(parts) {
  MPI_Comm_rank(comm, &rank_);
  MPI_Comm_size(comm, &ranks_);
  // Three buffers of about nx * share complex values each (the send buffer
  // holds this rank's planes for every rank's share).
  const std::int64_t perColumn = 3 * nx * 2 * static_cast<std::int64_t>(sizeof(float));
  share_ = std::max<std::int64_t>(1, static_cast<std::int64_t>(budgetBytes) / perColumn);
  share_ = std::min(share_, (columns_ + ranks_ - 1) / ranks_);
  if (ranks_ == 1)
    return;
  send_.resize(static_cast<std::size_t>(parts[rank_].planes.size() * ranks_ * share_ * 2));
  receive_.resize(static_cast<std::size_t>(nx * share_ * 2));
  chunk_.resize(receive_.size());
}

void ColumnExchange::transform(float *planes) {
  if (ranks_ == 1) { // every plane is here, in order: the planes are the columns' layout
    brisolt_transform_columns(nx_, columns_, planes);
    return;
  }
  for (std::int64_t first = 0; first < columns_; first += ranks_ * share_) {
    moveChunk(planes, first, true);
    brisolt_transform_columns(nx_, shareOf(first, rank_), chunk_.data());
    moveChunk(planes, first, false);
  }
}

std::int64_t ColumnExchange::shareOf(std::int64_t first, int r) const {
  return std::clamp<std::int64_t>(columns_ - first - r * share_, 0, share_);
}

// Outward: this rank's elements of every rank's share of the chunk
// [first, first + ranks * share) go to their ranks, and the columns of its
// own share arrive in chunk_ (element x of column k at 2 (x mine + k)).
// Inward: the transformed columns go back the same way.
void ColumnExchange::moveChunk(float *planes, std::int64_t first, bool outward) {
  const std::vector<std::int64_t> &myPlanes = parts_[rank_].planes;
  const std::int64_t mine = shareOf(first, rank_);
  std::vector<int> sendCounts(ranks_), sendOffsets(ranks_), receiveCounts(ranks_),
      receiveOffsets(ranks_);
  for (int r = 0, sendAt = 0, receiveAt = 0; r < ranks_; ++r) {
    sendCounts[r] = static_cast<int>(2 * myPlanes.size() * shareOf(first, r));
    receiveCounts[r] = static_cast<int>(2 * parts_[r].planes.size() * mine);
    sendOffsets[r] = sendAt;
    receiveOffsets[r] = receiveAt;
    sendAt += sendCounts[r];
    receiveAt += receiveCounts[r];
  }
  // send_: my planes' elements by destination rank, plane after plane;
  // receive_: every rank's planes' elements of my share, rank after rank.
  auto planesAndSend = [&](bool toSend) {
    for (int r = 0; r < ranks_; ++r) {
      const std::int64_t count = shareOf(first, r);
      for (std::size_t s = 0; s < myPlanes.size(); ++s) {
        float *held = send_.data() + sendOffsets[r] + 2 * s * count;
        float *inPlane = planes + s * planeFloats_ + 2 * (first + r * share_);
        if (count > 0)
          toSend ? copyValues(held, inPlane, count) : copyValues(inPlane, held, count);
      }
    }
  };
  auto receivedAndChunk = [&](bool toChunk) {
    for (int r = 0; r < ranks_; ++r)
      for (std::size_t t = 0; t < parts_[r].planes.size(); ++t) {
        float *held = receive_.data() + receiveOffsets[r] + 2 * t * mine;
        float *row = chunk_.data() + 2 * parts_[r].planes[t] * mine;
        if (mine > 0)
          toChunk ? copyValues(row, held, mine) : copyValues(held, row, mine);
      }
  };
  if (outward) {
    planesAndSend(true);
    MPI_Alltoallv(send_.data(), sendCounts.data(), sendOffsets.data(), MPI_FLOAT, receive_.data(),
                  receiveCounts.data(), receiveOffsets.data(), MPI_FLOAT, comm_);
    receivedAndChunk(true);
  } else {
    receivedAndChunk(false);
    MPI_Alltoallv(receive_.data(), receiveCounts.data(), receiveOffsets.data(), MPI_FLOAT,
                  send_.data(), sendCounts.data(), sendOffsets.data(), MPI_FLOAT, comm_);
    planesAndSend(false);
  }
}

} // namespace galevox::mpi
