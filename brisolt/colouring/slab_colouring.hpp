// The colouring matrix of every processed wave vector of a slab pair (x-slab
// i with its mirror), in the order the fill colours them: a mirror group per
// plane, the groups of a few planes of a column coloured together. The fill
// applies them to its deviates; a constrained box takes the covariance the
// synthesis gives each mode from the same matrices.
#ifndef BRISOLT_SLAB_COLOURING_HPP
#define BRISOLT_SLAB_COLOURING_HPP

#include "brisolt/physics.hpp"
#include "colouring/cell_average_table.hpp"
#include "colouring/colouring.hpp"
#include "grid/wave_grid.hpp"

namespace brisolt::detail {

class SlabColouring {
public:
  // shared: whether the model's shared evaluation applies (otherwise each
  // matrix comes from the exported routines, on one thread at a time).
  SlabColouring(const WaveGrid &grid, const ColouringModel &model,
                const CellAverageTable &cellAverages, bool shared)
      : grid_(grid), model_(model), cellAverages_(cellAverages), shared_(shared) {}

  // Calls sink(i, j, l, A) for the processed wave vectors of slabs `slab`
  // and `mirror` (one slab when they coincide) in the columns of column pairs
  // [firstPair, endPair), pair p holding columns p + 1 and its mirror;
  // beforePair(p) runs before pair p is coloured.
  template <typename Sink, typename BeforePair>
  void colour(long slab, long mirror, long firstPair, long endPair, Sink &&sink,
              BeforePair &&beforePair) const {
    constexpr int kPlanes = 8;
    const long slabs[2] = {slab, mirror};
    const int slabCount = slab == mirror ? 1 : 2;
    const float k1[2] = {grid_.k1(slabs[0]), grid_.k1(slabs[1])};
    for (long pair = firstPair; pair < endPair; pair++) {
      beforePair(pair);
      const long columns[2] = {pair + 1, partnerIndex(pair + 1, grid_.N2)};
      const int columnCount = columns[0] == columns[1] ? 1 : 2;
      const float k2[2] = {grid_.k2(columns[0]), grid_.k2(columns[1])};
      const ColumnValues column = shared_ ? model_.column(k1[0], k2[0]) : ColumnValues();
      for (long firstPlane = 1; firstPlane <= grid_.M3; firstPlane += kPlanes) {
        MirrorGroup groups[kPlanes];
        long members[kPlanes][MirrorGroup::kMaxMembers][3]; // i, j, l
        int count = 0;
        for (long l = firstPlane; l < firstPlane + kPlanes && l <= grid_.M3; l++) {
          MirrorGroup &group = groups[count];
          group.k3 = grid_.k3(l);
          for (int a = 0; a < slabCount; a++) {
            for (int b = 0; b < columnCount; b++) {
              const long i = slabs[a], j = columns[b];
              if (!grid_.processed(i, j, l))
                continue;
              vector3 k;
              k[0] = k1[a];
              k[1] = k2[b];
              k[2] = group.k3;
              if (model_.inCellAverage(k)) {
                sink(i, j, l, cellAverages_.lookup(i, j, l));
              } else if (!shared_) {
                sink(i, j, l, model_.single(k));
              } else {
                group.k1[group.size] = k[0];
                group.k2[group.size] = k[1];
                long *member = members[count][group.size++];
                member[0] = i, member[1] = j, member[2] = l;
              }
            }
          }
          if (group.size > 0)
            count++;
        }
        ColouringModel::Members A[kPlanes];
        model_.colour(groups, count, column, A);
        for (int n = 0; n < count; n++)
          for (int m = 0; m < groups[n].size; m++)
            sink(members[n][m][0], members[n][m][1], members[n][m][2], A[n][m]);
      }
    }
  }

private:
  const WaveGrid &grid_;
  const ColouringModel &model_;
  const CellAverageTable &cellAverages_;
  bool shared_;
};

} // namespace brisolt::detail

#endif
