// brisolt_working_bytes against the heap a simulation really uses, and no
// block left behind when the synthesis fails half-way. This test program
// counts every block the process allocates: it replaces malloc and its
// relatives with counting wrappers around the C library's own allocator
// (under AddressSanitizer it installs the sanitizer's allocation hooks).
#include "brisolt/brisolt.h"
#include "synthesis/simulation.hpp"
#include "synthesis/synthesis.hpp"

#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's allocation hooks (its interface header is not
// always installed).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void *,
                                                                          std::size_t),
                                                         void (*onFree)(const volatile void *));
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void *p);
#endif

namespace {

// Constant initialization gives both counters their zero before any dynamic initializer runs, so
// allocations made during program start can already be counted.
std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};

// fetch_add returns the old total, so now is the total right after this thread's own addition. A
// failed exchange reloads peak: with now = 120, a rival peak of 110 means another try, one of 130
// ends the loop.
void grow(long long bytes) {
  const long long now = liveBytes.fetch_add(bytes) + bytes;
  long long peak = peakBytes.load();
  while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
  }
}

void shrink(long long bytes) {
  liveBytes.fetch_sub(bytes);
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)

namespace {

void onMalloc(const volatile void *, std::size_t size) {
  grow((long long)size);
}
void onFree(const volatile void *p) {
  shrink((long long)__sanitizer_get_allocated_size(p));
}
// Initializing a namespace-scope constant installs the hooks before main. The tests compare
// against a baseline taken just before the run, so the absolute count does not matter.
const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);

} // namespace

#else

extern "C" {
// The C library's own entry points. The wrappers must go through these, since a call to malloc
// from inside them would come back to the wrapper and recurse.
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *p, std::size_t size);
void *__libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void *p);

namespace {
// Counts the usable size, which may exceed the request, because free can ask for that same figure
// later; additions and subtractions then balance. A failed allocation counts nothing.
void *counted(void *p) {
  if (p != nullptr)
    grow((long long)malloc_usable_size(p));
  return p;
}
} // namespace

void *malloc(std::size_t size) {
  return counted(__libc_malloc(size));
}
void *calloc(std::size_t count, std::size_t size) {
  return counted(__libc_calloc(count, size));
}
void *realloc(void *p, std::size_t size) {
  // The old size has to be read first, because after the call p may already have been released.
  const long long old = p != nullptr ? (long long)malloc_usable_size(p) : 0;
  void *q = __libc_realloc(p, size);
  // A null result for a nonzero size means failure: the old block still exists and stays counted.
  // With size 0 the library frees p and returns null, so the old size is taken off and counted
  // adds nothing.
  if (q != nullptr || size == 0) {
    shrink(old);
    counted(q);
  }
  return q;
}
void *memalign(std::size_t alignment, std::size_t size) {
  return counted(__libc_memalign(alignment, size));
}
void *aligned_alloc(std::size_t alignment, std::size_t size) {
  return counted(__libc_memalign(alignment, size));
}
int posix_memalign(void **out, std::size_t alignment, std::size_t size) {
  void *p = counted(__libc_memalign(alignment, size));
  // Failure is reported through the return value, and the caller's pointer is left as it was.
  if (p == nullptr)
    return ENOMEM;
  *out = p;
  return 0;
}
// The size is read while the block still exists; a null pointer is legal here and changes no
// count.
void free(void *p) {
  if (p != nullptr)
    shrink((long long)malloc_usable_size(p));
  __libc_free(p);
}
}

#endif

namespace {

// One grid with its thread count. The box length along each axis is the spacing times the count,
// so LongThin is 65536 * 0.125 = 8192 long.
struct Shape {
  const char *name;
  std::int64_t nx, ny, nz;
  float spacing; // of the grid, along every axis
  int threads;
};

void PrintTo(const Shape &c, std::ostream *os) {
  *os << c.name;
}

class WorkingBytes : public testing::TestWithParam<Shape> {
protected:
  // The thread count is process-wide. Setting it back here rather than in the test body also
  // covers a test that a failed ASSERT ends early.
  void TearDown() override { brisolt_set_threads(0); }
};

// The peak of the library's heap above the caller's buffer during one run.
long long measuredPeak(const Shape &s) {
  // Allocated before the baseline is read, so the caller's buffer is not part of the measured
  // peak.
  std::vector<float> data(12 * s.nx * s.ny * s.nz);
  testing::internal::CaptureStdout();
  const long long before = liveBytes.load();
  // Lowers the peak to the present level; a higher one left by an earlier test would otherwise be
  // taken for this run's.
  peakBytes.store(before);
  DoTheSimulationP(s.nx, s.ny, s.nz, false, 11, data.data(), s.spacing * s.nx, s.spacing * s.ny,
                   s.spacing * s.nz, 1.0f, 40.0f, 3.0f);
  // Read before the captured output is fetched, since building that string allocates too.
  const long long peak = peakBytes.load() - before;
  testing::internal::GetCapturedStdout();
  return peak;
}

TEST_P(WorkingBytes, BoundsTheRealPeakAndIsNotFarAboveIt) {
  const Shape s = GetParam();
  brisolt_set_threads(s.threads);
  // The bound depends on the thread count, so it is asked for only after that has been set.
  const std::int64_t bound = brisolt_working_bytes(s.nx, s.ny, s.nz);
  const long long peak = measuredPeak(s);
  // A peak of zero would satisfy the upper bound trivially; it would mean that the counting does
  // not work.
  ASSERT_GT(peak, 0);
  EXPECT_LE(peak, bound);
  // The bound may exceed the peak by half plus 1 MiB: a peak of 10 MiB allows up to 16 MiB. The
  // fixed part matters for tiny boxes such as 1 x 1 x 1.
  EXPECT_LE(bound, 1.5 * peak + (1 << 20));
  RecordProperty("peak", std::to_string(peak));
  RecordProperty("bound", std::to_string(bound));
}

const Shape kShapes[] = {
    {"DefaultLike", 256, 32, 32, 2.0f, 2},
    // A short box keeps the cell-averaged region, and the test, small.
    {"LongThin", 65536, 4, 4, 0.125f, 2},
    {"LongThinFourThreads", 65536, 4, 4, 0.125f, 4},
    {"Smallest", 1, 1, 1, 2.0f, 1},
    {"Cube", 64, 64, 64, 2.0f, 3},
};

INSTANTIATE_TEST_SUITE_P(Shapes, WorkingBytes, testing::ValuesIn(kShapes),
                         [](const auto &info) { return std::string(info.param.name); });

// The same for a constrained box: brisolt_constrain_working_bytes against
// the heap of brisolt_constrain with `lines` three-component lines.
struct ConstrainedShape {
  Shape shape;
  int lines;
};

void PrintTo(const ConstrainedShape &c, std::ostream *os) {
  *os << c.shape.name << " with " << c.lines << " lines";
}

class ConstrainedWorkingBytes : public testing::TestWithParam<ConstrainedShape> {
protected:
  void TearDown() override { brisolt_set_threads(0); }
};

TEST_P(ConstrainedWorkingBytes, BoundsTheRealPeakAndIsNotFarAboveIt) {
  const Shape s = GetParam().shape;
  brisolt_set_threads(s.threads);
  const brisolt_box box{
      s.nx, s.ny,  s.nz, false, 11, s.spacing * s.nx, s.spacing * s.ny, s.spacing * s.nz,
      1.0f, 40.0f, 3.0f};
  // One series serves every component of every line. The lines hold only pointers to it, so it
  // must not be resized or destroyed before the call.
  std::vector<double> values((size_t)s.nx, 0.25);
  std::vector<brisolt_constraint_line> lines;
  // The steps of 3 and 5 spread the lines over distinct grid positions in the shapes used: in the
  // cube, n = 19 lands at 57 and 95 % 64 = 31.
  for (int n = 0; n < GetParam().lines; n++)
    lines.push_back({(n * 3) % s.ny,
                     (n * 5) % s.nz,
                     0.0,
                     0.0,
                     7,
                     {values.data(), values.data(), values.data()}});
  const std::int64_t bound = brisolt_constrain_working_bytes(&box, (std::int64_t)lines.size());
  std::vector<float> data(12 * s.nx * s.ny * s.nz);
  testing::internal::CaptureStdout();
  const long long before = liveBytes.load();
  peakBytes.store(before);
  brisolt_constrain(&box, data.data(), (std::int64_t)lines.size(), lines.data(), nullptr);
  const long long peak = peakBytes.load() - before;
  testing::internal::GetCapturedStdout();
  ASSERT_GT(peak, 0);
  EXPECT_LE(peak, bound);
  EXPECT_LE(bound, 1.5 * peak + (1 << 20));
}

// Shapes are picked by position: 0 is DefaultLike, 4 is Cube and 2 is LongThinFourThreads.
// Reordering kShapes changes what is tested here.
INSTANTIATE_TEST_SUITE_P(Shapes, ConstrainedWorkingBytes,
                         testing::Values(ConstrainedShape{kShapes[0], 5},
                                         ConstrainedShape{kShapes[4], 20},
                                         ConstrainedShape{kShapes[2], 2}),
                         [](const auto &info) {
                           // Test names may not contain spaces, so this builds CubeWith20Lines
                           // where PrintTo writes the same case as words.
                           return std::string(info.param.shape.name) + "With" +
                                  std::to_string(info.param.lines) + "Lines";
                         });

TEST(WorkingBytes, GrowsWithTheThreadCount) {
  brisolt_set_threads(1);
  const std::int64_t one = brisolt_working_bytes(65536, 4, 4);
  brisolt_set_threads(2);
  EXPECT_GT(brisolt_working_bytes(65536, 4, 4), one);
  brisolt_set_threads(0);
}

// The work between the synthesis' allocations and their release can throw
// (memory of the threads' scratch, or here the front end's progress callback
// at the first finished transform); every block is freed all the same.
TEST(SynthesisFailure, LeavesNoBlockBehind) {
  const long N1 = 64, N2 = 16, N3 = 16;
  std::vector<float> data(3 * N1 * N2 * N3);
  float *const field[3] = {data.data(), data.data() + N1 * N2 * N3, data.data() + 2 * N1 * N2 * N3};
  const brisolt::BoxGeometry g = brisolt::boxGeometry(128.0f, 16.0f, 16.0f, 40.0f);
  auto synthesize = [&] {
    brisolt::synthesize(field, N1, N2, N3, g.Lmax, 1.0f, 40.0f, 3.0f, -11, g.LimNormK, false, true);
  };
  brisolt_set_threads(2);
  synthesize(); // the threading runtime's blocks, which the process keeps
  brisolt_set_progress(
      [](int stage, int64_t, int64_t, void *) {
        // Colouring reports pass, so the exception comes only once colouring is done and the first
        // transform has finished.
        if (stage == BRISOLT_STAGE_TRANSFORM)
          throw std::runtime_error("stopped by the front end");
      },
      nullptr);
  const long long before = liveBytes.load();
  bool thrown = false;
  try {
    synthesize();
  } catch (const std::runtime_error &) {
    thrown = true;
  }
  // Read after the catch block has ended, when the exception object and its message have been
  // freed; inside the handler they would count as blocks left behind.
  const long long after = liveBytes.load();
  brisolt_set_progress(nullptr, nullptr);
  brisolt_set_threads(0);
  EXPECT_TRUE(thrown);
  EXPECT_EQ(after, before);
}

TEST(WorkingBytes, IsMinusOneForRefusedCounts) {
  EXPECT_EQ(brisolt_working_bytes(3, 4, 4), -1);
  EXPECT_EQ(brisolt_working_bytes(0, 4, 4), -1);
  // Here and in the next line the product is too large, 2^34 and 2^59 cells. The last line shows
  // that a count of 2^30 along x is accepted when the other two are 1.
  EXPECT_EQ(brisolt_working_bytes(4, std::int64_t(1) << 30, 4), -1);
  EXPECT_EQ(brisolt_working_bytes(std::int64_t(1) << 30, std::int64_t(1) << 29, 1), -1);
  EXPECT_GT(brisolt_working_bytes(std::int64_t(1) << 30, 1, 1), std::int64_t(1) << 30);
}

} // namespace
