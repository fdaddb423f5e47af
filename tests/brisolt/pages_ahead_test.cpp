// The pages ahead of the draws: each chunk is faulted in once, never one the
// draws are in or have passed, and no value in the buffer changes.
#include "runtime/pages_ahead.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

using brisolt::detail::BoxPart;
using brisolt::detail::PagesAhead;
using brisolt::detail::SpectrumSlots;

// Fresh anonymous memory for the three components' planes: nothing resident
// until touched.
class FreshBuffer : public testing::Test {
protected:
  static constexpr long kN1 = 64, kN2 = 64, kN3 = 64; // 16 KiB a plane
  static constexpr std::size_t kPlaneFloats = kN2 * kN3;

  void SetUp() override {
    bytes_ = 3 * kN1 * kPlaneFloats * sizeof(float);
    memory_ = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory_, MAP_FAILED);
    float *field = static_cast<float *>(memory_);
    nyquist_.assign(3 * kN1 * 2 * kN2, 0.0f);
    slots_ = {
        {field, field + kN1 * kPlaneFloats, field + 2 * kN1 * kPlaneFloats},
        {nyquist_.data(), nyquist_.data() + kN1 * 2 * kN2, nyquist_.data() + 2 * kN1 * 2 * kN2},
        kN2,
        kN3,
        kN3 / 2 + 1,
        BoxPart::whole(kN1)};
  }
  void TearDown() override { munmap(memory_, bytes_); }

  // Whether every page of plane x of component c is resident.
  bool resident(int c, std::size_t x) const {
    const std::size_t page = (std::size_t)sysconf(_SC_PAGESIZE);
    const std::size_t bytes = kPlaneFloats * sizeof(float);
    std::vector<unsigned char> pages(bytes / page);
    EXPECT_EQ(mincore(slots_.field[c] + x * kPlaneFloats, bytes, pages.data()), 0);
    for (unsigned char p : pages)
      if ((p & 1) == 0)
        return false;
    return true;
  }

  void *memory_ = nullptr;
  std::size_t bytes_ = 0;
  std::vector<float> nyquist_;
  SpectrumSlots slots_{};
};

TEST_F(FreshBuffer, FaultsInTheChunksPastTheDrawnOnesOnceEach) {
  PagesAhead pages(slots_);
  const std::size_t chunk = pages.chunkPlanes();
  ASSERT_EQ(chunk, 32u); // 512 KiB of planes
  ASSERT_EQ(kN1 % chunk, 0u);
  // The draws are in the first chunk: only the second is left to fault in.
  int calls = 0;
  while (pages.faultInAhead(5))
    calls++;
  if (!resident(0, chunk))
    GTEST_SKIP() << "the kernel does not populate pages on request";
  EXPECT_EQ(calls, 1);
  for (int c = 0; c < 3; c++)
    for (std::size_t x = 0; x < (std::size_t)kN1; x++)
      EXPECT_EQ(resident(c, x), x >= chunk) << "component " << c << ", plane " << x;
  // Nothing changed: fresh memory reads as zeros.
  const float *field = slots_.field[0];
  for (std::size_t i = 0; i < 3 * kN1 * kPlaneFloats; i++)
    ASSERT_EQ(field[i], 0.0f) << i;
}

TEST_F(FreshBuffer, NothingIsLeftOnceTheDrawsReachTheLastChunk) {
  PagesAhead pages(slots_);
  EXPECT_FALSE(pages.faultInAhead((std::size_t)kN1 - 1));
  for (std::size_t x = 0; x < (std::size_t)kN1; x++)
    EXPECT_FALSE(resident(0, x)) << x;
}

} // namespace
