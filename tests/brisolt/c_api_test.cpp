// The C boundary beyond the simulation itself: the thread cap, the echo
// handler, the fatal-error handler and the guard that keeps exceptions inside
// the library.
#include "brisolt/brisolt.h"
#include "brisolt/physics.hpp"
#include "c_api_guard.hpp"
#include "colouring/msqrt3.hpp"
#include "kit/containers.hpp"
#include "kit/fft.h"
#include "kit/nrerror.h"
#include "runtime/out_of_memory.hpp"
#include "runtime/threads.hpp"

#include <gtest/gtest.h>
#include <omp.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using brisolt::matrix3;
using brisolt::Msqrt;

using brisolt::detail::threadCount;

// The explicit thread count and BRISOLT_THREADS both belong to the whole process, so each test has
// to leave neither behind. Doing this in TearDown covers a test that stops at a failed assertion
// too.
class ThreadCap : public testing::Test {
protected:
  void TearDown() override {
    // Zero withdraws the explicit count. An explicit count outranks the variable, so a 3 left over
    // from one test would hide the "2" that another puts in the environment.
    brisolt_set_threads(0);
    unsetenv("BRISOLT_THREADS");
  }
};

TEST_F(ThreadCap, IsFourTimesTheUsableProcessors) {
  // With 8 usable processors the cap is 32.
  EXPECT_EQ(brisolt_max_threads(), 4 * omp_get_num_procs());
}

TEST_F(ThreadCap, ClampsTheSetterAndKeepsSmallerCounts) {
  const int cap = brisolt_max_threads();
  // A request above the cap is lowered to it, not refused. The values cap + 1 and cap probe both
  // sides of the limit, and 3 shows that a smaller count passes unchanged.
  brisolt_set_threads(100000);
  EXPECT_EQ(threadCount(), cap);
  brisolt_set_threads(cap + 1);
  EXPECT_EQ(threadCount(), cap);
  brisolt_set_threads(cap);
  EXPECT_EQ(threadCount(), cap);
  brisolt_set_threads(3);
  EXPECT_EQ(threadCount(), 3);
}

TEST_F(ThreadCap, ClampsTheEnvironmentVariable) {
  // The last argument of setenv asks it to overwrite; with 0 the later "2" would be ignored. The
  // variable is looked up anew by threadCount, since the second value takes effect without any
  // call in between.
  setenv("BRISOLT_THREADS", "100000", 1);
  EXPECT_EQ(threadCount(), brisolt_max_threads());
  setenv("BRISOLT_THREADS", "2", 1);
  EXPECT_EQ(threadCount(), 2);
}

TEST_F(ThreadCap, TheCountInUseIsReportedForFrontEnds) {
  // The steps climb the order of precedence: the processor count when nothing is set, then the
  // variable, then the explicit 3 although the variable still says 2, and last the cap on an
  // explicit count.
  EXPECT_EQ(brisolt_threads(), omp_get_num_procs());
  setenv("BRISOLT_THREADS", "2", 1);
  EXPECT_EQ(brisolt_threads(), 2);
  brisolt_set_threads(3);
  EXPECT_EQ(brisolt_threads(), 3);
  brisolt_set_threads(100000);
  EXPECT_EQ(brisolt_threads(), brisolt_max_threads());
}

TEST_F(ThreadCap, AHugeRequestStillMakesTheBox) {
  // A box takes twelve floats per point: three components, each on Nx by 2 Ny by 2 Nz nodes. Here
  // that is 3 * 8 * 8 * 8 = 1536 floats.
  std::vector<float> reference(12 * 8 * 4 * 4), capped(reference.size());
  // Each simulation echoes its parameters to standard output. The text is captured only to keep it
  // out of the test log and is then dropped.
  testing::internal::CaptureStdout();
  brisolt_set_threads(1);
  DoTheSimulationP(8, 4, 4, true, 7, reference.data(), 16.0f, 8.0f, 8.0f, 1.0f, 40.0f, 3.0f);
  brisolt_set_threads(100000);
  DoTheSimulationP(8, 4, 4, true, 7, capped.data(), 16.0f, 8.0f, 8.0f, 1.0f, 40.0f, 3.0f);
  testing::internal::GetCapturedStdout();
  // The comparison is exact, with no tolerance: the box for a seed must not depend on how many
  // threads made it.
  EXPECT_EQ(capped, reference);
}

// Writes to standard error because that is the stream a death test matches. The failure is printed
// as a number so that a pattern can be built from the enumerator. The function returns, leaving
// the banner and the exit to the library. Whenever it runs, user must point to a C string.
void markerHandler(brisolt_failure failure, const char *message, void *user) {
  std::fprintf(stderr, "handler saw failure %d [%s] with %s\n", (int)failure, message,
               static_cast<const char *>(user));
}

// The user pointer is the vector given to brisolt_set_echo. push_back copies the text into a
// string, so the line is needed only during the call.
void collectEcho(const char *line, void *user) {
  static_cast<std::vector<std::string> *>(user)->push_back(line);
}

TEST(EchoHandler, ReceivesTheLineInsteadOfStandardOutputUntilCleared) {
  std::vector<float> data(12 * 8 * 4 * 4);
  std::vector<std::string> lines;
  const auto simulate = [&] {
    // The seed does not fit in 32 bits: cut to that width, -3000000000 would come out as
    // 1294967296 and the echoed line would differ.
    DoTheSimulationP(8, 4, 4, true, -3000000000LL, data.data(), 16.0f, 8.0f, 8.0f, 1.0f, 40.0f,
                     3.0f);
  };
  brisolt_set_echo(collectEcho, &lines);
  testing::internal::CaptureStdout();
  simulate();
  const std::string handled = testing::internal::GetCapturedStdout();
  // Clearing the handler also drops the pointer to the local vector, which must not stay
  // registered after the test returns.
  brisolt_set_echo(nullptr, nullptr);
  testing::internal::CaptureStdout();
  simulate();
  const std::string printed = testing::internal::GetCapturedStdout();

  EXPECT_EQ(handled, "");
  ASSERT_EQ(lines.size(), 1u);
  // The spacings follow from extent over points: 16 / 8, 8 / 4 and 8 / 4 are each 2. The newline
  // is part of the line handed to the handler, which is why the printed text can be compared with
  // it directly.
  EXPECT_EQ(lines[0], "ae, L, G, seed, Nx, Ny, Nz, dx, dy, dz, highfrq: 1.000000 40.000000 "
                      "3.000000 -3000000000 8 4 4 2.000000 2.000000 2.000000 true\n");
  EXPECT_EQ(printed, lines[0]);
}

TEST(FatalHandlerDeathTest, RunsBeforeTheBannerWithTheMessageAndUserPointer) {
  static char user[] = "the front end's data";
  // The statement runs in a child process, so the handler set there never reaches the other tests.
  // One pattern spans both outputs, which fixes their order: the handler's line first, the banner
  // after it.
  EXPECT_EXIT(
      {
        brisolt_set_fatal_handler(markerHandler, user);
        nrerror("a fatal error");
      },
      testing::ExitedWithCode(1),
      "handler saw failure 3 \\[a fatal error\\] with the front end's data\nNumerical Recipes "
      "run-time error...\na fatal error\n");
}

TEST(FatalHandlerDeathTest, SeesTheRefusalOfAnArgument) {
  std::vector<float> data(12 * 8);
  EXPECT_EXIT(
      {
        brisolt_set_fatal_handler(markerHandler, const_cast<char *>("user"));
        DoTheSimulationP(2, 2, 2, false, 1, data.data(), -1.0f, 8.0f, 8.0f, 1.0f, 40.0f, 3.0f);
      },
      testing::ExitedWithCode(1),
      "handler saw failure 2 \\[DoTheSimulationP: FieldLength = -1 is invalid");
}

// Every way into the fatal-error exit tells the handler what kind of failure
// ended the process, so that a front end need not read the message.
struct FatalSource {
  // Becomes the test's name, so it must be unique in the table and hold only letters, digits or
  // underscores.
  const char *name;
  // A plain function pointer: the lambdas in the table can convert to it only as long as they
  // capture nothing.
  void (*raise)();
  brisolt_failure failure;
  // Literal parentheses must be escaped, as in vector\\(long, long\\), or they would form a group
  // and match nothing of themselves.
  const char *message; // a regular expression for the start of the message
};

// GoogleTest finds this by argument-dependent lookup. Without it a failure would show the raw
// bytes of the struct, pointers included.
void PrintTo(const FatalSource &c, std::ostream *out) {
  *out << c.name;
}

class FatalStatusDeathTest : public testing::TestWithParam<FatalSource> {};

TEST_P(FatalStatusDeathTest, ReachesTheHandlerWithTheKindOfFailure) {
  const FatalSource source = GetParam();
  EXPECT_EXIT(
      {
        brisolt_set_fatal_handler(markerHandler, const_cast<char *>("user"));
        source.raise();
      },
      testing::ExitedWithCode(1),
      "handler saw failure " + std::to_string(source.failure) + " \\[" + source.message);
}

// The NaN goes into both mirrored elements, so the matrix keeps the symmetric layout that a Jacobi
// diagonalisation works on while its sweeps run into the iteration limit.
matrix3 notConverging() {
  matrix3 m;
  m[0][0] = 1.0f;
  m[1][1] = 2.0f;
  m[2][2] = 3.0f;
  m[0][1] = m[1][0] = std::numeric_limits<float>::quiet_NaN(); // never passes a threshold
  return m;
}

// Rows that call callGuarded themselves pass the function name by hand, and the guard puts it in
// front of the message. The others go through a real entry point or numerical routine. A new row
// needs the failure kind and the start of the message as the handler receives them.
const FatalSource kFatalSources[] = {
    {"ContainerAllocation", [] { vector(1, 1L << 60); }, BRISOLT_FAILURE_MEMORY,
     "allocation failure in vector\\(long, long\\)"},
    {"OwnAllocation",
     [] { brisolt::callGuarded("DoTheSimulationP", [] { throw brisolt::OutOfMemory(123456); }); },
     BRISOLT_FAILURE_MEMORY, "DoTheSimulationP: memory ran out: 123456 bytes"},
    {"AnyBadAlloc",
     [] { brisolt::callGuarded("DoTheSimulationP", [] { throw std::bad_alloc(); }); },
     BRISOLT_FAILURE_MEMORY, "DoTheSimulationP: memory ran out"},
    {"RefusedSimulation",
     [] {
       // The buffer holds 96 floats, enough for 2 by 2 by 2 points, while 3 by 2 by 2 would take
       // 144. The refusal therefore has to come before anything is written.
       float data[12 * 8];
       DoTheSimulationP(3, 2, 2, false, 1, data, 8.0f, 8.0f, 8.0f, 1.0f, 40.0f, 3.0f);
     },
     BRISOLT_FAILURE_ARGUMENT, "DoTheSimulationP: PointsLong = 3 is invalid"},
    {"RefusedNullBuffer",
     [] { DoTheSimulationP(2, 2, 2, false, 1, nullptr, 8.0f, 8.0f, 8.0f, 1.0f, 40.0f, 3.0f); },
     BRISOLT_FAILURE_ARGUMENT, "DoTheSimulationP: Data is a null pointer"},
    {"RefusedPartCall", [] { brisolt_transform_columns(3, 1, nullptr); }, BRISOLT_FAILURE_ARGUMENT,
     "brisolt_transform_columns: "},
    {"TransformOfAFieldWithOtherDimensions",
     [] {
       // Static, so that the views stay reachable for the leak check at exit.
       static float field[2 * 2 * 4];
       static float ***data = f3tensorK(1, 2, 1, 2, 1, 4, field);
       static float **speq = matrix(1, 2, 1, 4);
       // From data[1][1][1] to data[2][2][2] the view spans 14 floats, where a packed 2 by 2 by 2
       // field spans 8.
       rlft3(data, speq, 2, 2, 2, -1); // the view's rows hold 4 floats, not 2
     },
     BRISOLT_FAILURE_ARGUMENT, "rlft3: problem with dimensions"},
    {"SquareRootDoesNotConverge", [] { Msqrt(notConverging()); }, BRISOLT_FAILURE_NUMERICAL,
     "Too many iterations in routine jacobi"},
    {"BatchedSquareRootDoesNotConverge", [] { brisolt::detail::msqrt3(notConverging()); },
     BRISOLT_FAILURE_NUMERICAL, "Too many iterations in routine jacobi"},
    {"OtherError",
     [] { brisolt::callGuarded("DoTheSimulationP", [] { throw std::runtime_error("broken"); }); },
     BRISOLT_FAILURE_INTERNAL, "DoTheSimulationP: broken"},
    {"NotAnException", [] { brisolt::callGuarded("DoTheSimulationP", [] { throw 7; }); },
     BRISOLT_FAILURE_INTERNAL, "DoTheSimulationP: an unknown error"},
};

INSTANTIATE_TEST_SUITE_P(Sources, FatalStatusDeathTest, testing::ValuesIn(kFatalSources),
                         [](const auto &info) { return std::string(info.param.name); });

// A handler is registered first so that there is one to clear. The ^ in the pattern ties the
// banner to the very start of standard error, so a line from the old handler would fail the match.
TEST(FatalHandlerDeathTest, NullRestoresThePlainExit) {
  EXPECT_EXIT(
      {
        brisolt_set_fatal_handler(markerHandler, nullptr);
        brisolt_set_fatal_handler(nullptr, nullptr);
        nrerror("plain");
      },
      testing::ExitedWithCode(1), "^Numerical Recipes run-time error...\nplain\n");
}

TEST(BoundaryGuard, PassesResultsThrough) {
  EXPECT_EQ(brisolt::callGuarded("f", [] { return 42; }), 42);
}

// One exception thrown straight into the guard. No fatal handler is set for these cases, so the
// message is matched in the plain error text.
struct Escape {
  const char *name;
  void (*thrower)();
  const char *message;
};

void PrintTo(const Escape &c, std::ostream *os) {
  *os << c.name;
}

class BoundaryGuardDeathTest : public testing::TestWithParam<Escape> {};

TEST_P(BoundaryGuardDeathTest, TurnsAnEscapingExceptionIntoTheFatalExit) {
  const Escape e = GetParam();
  EXPECT_EXIT(brisolt::callGuarded("DoTheSimulationP", e.thrower), testing::ExitedWithCode(1),
              e.message);
}

// OutOfMemory carries a byte count that appears in the message, while a plain bad_alloc has none
// to show. The thrown int has no what() text, so the guard must supply its own words.
const Escape kEscapes[] = {
    {"OwnAllocation", [] { throw brisolt::OutOfMemory(123456); },
     "DoTheSimulationP: memory ran out: 123456 bytes could not be allocated"},
    {"ContainerAllocation", [] { throw std::bad_alloc(); }, "DoTheSimulationP: memory ran out"},
    {"OtherError", [] { throw std::runtime_error("a broken table"); },
     "DoTheSimulationP: a broken table"},
    {"NotAnException", [] { throw 7; }, "DoTheSimulationP: an unknown error"},
};

INSTANTIATE_TEST_SUITE_P(Exceptions, BoundaryGuardDeathTest, testing::ValuesIn(kEscapes),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(AlignedArray, IsAlignedAndThrowsTheFailedSizeWhenMemoryRunsOut) {
  const auto block = brisolt::alignedArray<float>(100, 64);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.get()) % 64, 0u);
  // 2^60 floats are 2^62 bytes: far more than can be allocated, yet still within a 64-bit size, so
  // the product compared below does not wrap. The exception reports bytes, not elements.
  const std::size_t huge = std::size_t(1) << 60;
  try {
    brisolt::alignedArray<float>(huge, 64);
    FAIL() << "no exception";
  } catch (const brisolt::OutOfMemory &failure) {
    EXPECT_EQ(failure.bytes(), huge * sizeof(float));
  }
}

} // namespace
