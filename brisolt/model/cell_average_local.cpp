// The cell-averaged tensor with a per-thread integrand context. The cubature
// takes a plain function of two variables, so the context travels through a
// thread-local pointer.
//
// The six element integrals of one tensor evaluate the same windowed tensor
// at their nodes, and nodes recur: the six subdivisions start alike, and a
// rectangle's halves and neighbours meet nodes it has seen. Each distinct
// node (bit for bit equal coordinates) is evaluated once per tensor; being a
// pure function of those coordinates, a kept value is the value a new
// evaluation would give.
#include "model/cell_average_local.hpp"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "model/cell_average_integral.hpp"
#include "runtime/whole_pages.hpp"

namespace brisolt::detail {

// Windowed tensors of one cell average by node, open addressing; when it is
// fairly full, further nodes are evaluated without being kept. A tensor has
// some thousands of distinct nodes when the cells are narrow.
class NodeCache {
public:
  void start(const CellAverageElement &e) {
    tensor_ = &e;
    kept_ = 0;
    std::memset(occupied_, 0, sizeof occupied_);
  }

  double element(int row, int column, double kappa2, double kappa3) {
    std::uint64_t a, b;
    std::memcpy(&a, &kappa2, sizeof a);
    std::memcpy(&b, &kappa3, sizeof b);
    std::uint64_t h = (a * 0x9E3779B97F4A7C15ull) ^ (b + (b >> 29)) * 0xC2B2AE3D27D4EB4Full;
    std::uint32_t slot = (std::uint32_t)(h >> 40) & (kSlots - 1);
    for (; occupied_[slot]; slot = (slot + 1) & (kSlots - 1))
      if (keys_[slot][0] == a && keys_[slot][1] == b)
        return values_[slot].element(row, column);
    const WindowedTensor value = windowedTensor(*tensor_, kappa2, kappa3);
    if (kept_ < kMostKept) {
      occupied_[slot] = true;
      keys_[slot][0] = a;
      keys_[slot][1] = b;
      values_[slot] = value;
      kept_++;
    }
    return value.element(row, column);
  }

private:
  static constexpr std::uint32_t kSlots = 8192;
  static constexpr int kMostKept = kSlots * 3 / 4;
  const CellAverageElement *tensor_ = nullptr; // its row and column are not used
  int kept_ = 0;
  bool occupied_[kSlots];
  std::uint64_t keys_[kSlots][2];
  WindowedTensor values_[kSlots];
};

namespace {

struct Context {
  NodeCache *cache;
  int row, column;
};

thread_local const Context *context = nullptr;

double contextElement(double kappa2, double kappa3) {
  return context->cache->element(context->row, context->column, kappa2, kappa3);
}

} // namespace

CellAverageScratch::CellAverageScratch() : cache_(std::make_unique<NodeCache>()) {}

CellAverageScratch::~CellAverageScratch() = default;

std::size_t CellAverageScratch::bytes() {
  return sizeof(NodeCache);
}

void CellAverageScratch::release() {
  adviseWholePages(cache_.get(), sizeof(NodeCache), MADV_DONTNEED); // zero pages: an empty cache
}

matrix3 cellAveragedTensor(float AlphaEpsilon, float L, float Gamma, vector3 k, vector3 Lmax,
                           bool Terrain, float tolerance) {
  CellAverageScratch scratch;
  return cellAveragedTensor(AlphaEpsilon, L, Gamma, k, Lmax, Terrain, tolerance, scratch);
}

matrix3 cellAveragedTensor(float AlphaEpsilon, float L, float Gamma, vector3 k, vector3 Lmax,
                           bool Terrain, float tolerance, CellAverageScratch &scratch) {
  const CellAverageElement tensor{AlphaEpsilon, L, Gamma, Terrain, k, Lmax, 0, 0};
  NodeCache *const cache = scratch.cache_.get();
  cache->start(tensor);
  return symmetricFromUpper([&](int i, int j) {
    const CellAverageElement e{AlphaEpsilon, L, Gamma, Terrain, k, Lmax, i, j};
    const Context c{cache, i, j};
    context = &c;
    const float integral = elementIntegral(e, contextElement, tolerance);
    context = nullptr;
    return integral;
  });
}

} // namespace brisolt::detail
