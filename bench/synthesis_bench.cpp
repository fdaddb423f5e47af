// The synthesis, the library against the straightforward serial reference in
// the same run: whole DoTheSimulationP calls, the draws and the colouring of
// all wave vectors at the default box, the matrix square root, and whole
// calls from 2^20 to 2^28 grid points for the N log N table.
//
// Each comparison times the reference once (cached per process, so a second
// thread count reuses it) and the library once per iteration (three for whole
// calls, whose mean is less at the mercy of a shared machine), and reports
// reference_s and speedup = reference / library as counters; identical = 1
// when both produced the same box bit for bit. The library uses every core
// unless the benchmark's threads argument says otherwise.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "brisolt/brisolt.h"
#include "brisolt/physics.hpp"
#include "colouring/ek4_fast.hpp"
#include "colouring/msqrt3.hpp"
#include "grid/wave_grid.hpp"
#include "kit/containers.hpp"
#include "kit/random.h"
#include "reference.hpp"
#include "runtime/threads.hpp"
#include "synthesis/amplitude_fill.hpp"

namespace {

using brisolt::Ek4;
using brisolt::matrix3;
using brisolt::Msqrt;
using brisolt::phi;
using brisolt::phiInt;
using brisolt::SetLimNormK;
using brisolt::sqrtphi;
using brisolt::vector3;

// The window's start values: spacing 2 along every axis, ae 1, L 40, Gamma 3, seed 202.
struct Box {
  std::int64_t nx, ny, nz;
  long floats() const { return 12 * nx * ny * nz; }
  float length() const { return 2.0f * (float)nx; }
  float width() const { return 2.0f * (float)ny; }
  float height() const { return 2.0f * (float)nz; }
};
constexpr float kAlphaEpsilon = 1.0f, kL = 40.0f, kGamma = 3.0f;
constexpr std::int64_t kSeed = 202;

const Box kBoxes[] = {{4096, 32, 32}, {1024, 64, 64}, {16384, 16, 16}};
const Box kDefault = kBoxes[0];

double processCpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}

// Wall-clock and process CPU seconds of some work: the CPU time (all
// threads) measures the work itself, whatever else runs on the machine.
struct Timing {
  double seconds, cpuSeconds;
};

Timing timing(const std::function<void()> &work) {
  const double cpuStart = processCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  work();
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          processCpuSeconds() - cpuStart};
}

double seconds(const std::function<void()> &work) {
  return timing(work).seconds;
}

// Silences the library's parameter echo on standard output.
class QuietStdout {
public:
  QuietStdout() {
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
  }
  ~QuietStdout() {
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }

private:
  int saved_;
};

// FNV-1a over the bytes of n floats, continuing from h.
std::uint64_t fingerprint(const float *data, std::size_t n,
                          std::uint64_t h = 14695981039346656037ull) {
  const auto *bytes = reinterpret_cast<const unsigned char *>(data);
  for (std::size_t i = 0; i < n * sizeof(float); i++)
    h = (h ^ bytes[i]) * 1099511628211ull;
  return h;
}

std::uint64_t fingerprint(const std::vector<float> &data) {
  return fingerprint(data.data(), data.size());
}

std::uint64_t fingerprint(const std::vector<matrix3> &matrices) {
  std::uint64_t h = 14695981039346656037ull;
  for (const matrix3 &A : matrices)
    h = fingerprint(&A.m[0][0], 9, h);
  return h;
}

// What a run took and produced.
struct Measured {
  double seconds;
  std::uint64_t fingerprint;
  double cpuSeconds = 0.0; // 0 when not measured
};

template <class Key>
const Measured &referenceOnce(const Key &key, const std::function<Measured()> &measure) {
  static std::map<Key, Measured> runs;
  auto found = runs.find(key);
  if (found == runs.end())
    found = runs.emplace(key, measure()).first;
  return found->second;
}

// Runs the library once per iteration against the reference's one run.
void compare(benchmark::State &state, const Measured &reference,
             const std::function<Measured()> &library) {
  double total = 0.0, cpuTotal = 0.0;
  std::uint64_t produced = 0;
  for (auto _ : state) {
    const Measured run = library();
    state.SetIterationTime(run.seconds);
    total += run.seconds;
    cpuTotal += run.cpuSeconds;
    produced = run.fingerprint;
  }
  state.counters["reference_s"] = reference.seconds;
  state.counters["speedup"] = reference.seconds / (total / (double)state.iterations());
  if (reference.cpuSeconds > 0.0 && cpuTotal > 0.0) {
    state.counters["reference_cpu_s"] = reference.cpuSeconds;
    state.counters["cpu_s"] = cpuTotal / (double)state.iterations();
    state.counters["work_ratio"] = reference.cpuSeconds * (double)state.iterations() / cpuTotal;
  }
  state.counters["identical"] = produced == reference.fingerprint ? 1.0 : 0.0;
  state.counters["threads"] = brisolt::detail::threadCount();
}

// Sets the library's thread count for one benchmark: 0 means every core.
class Threads {
public:
  explicit Threads(int n) { brisolt_set_threads(n); }
  ~Threads() { brisolt_set_threads(0); }
};

void WholeCall(benchmark::State &state) {
  const Box box = kBoxes[state.range(0)];
  const bool hf = state.range(1) != 0;
  const Threads threads((int)state.range(2));
  std::vector<float> data(box.floats());
  const Measured &reference = referenceOnce(std::make_tuple(state.range(0), hf), [&] {
    const Timing t = timing([&] {
      brisolt::reference::simulateBox(box.nx, box.ny, box.nz, hf, kSeed, data.data(), box.length(),
                                      box.width(), box.height(), kAlphaEpsilon, kL, kGamma);
    });
    return Measured{t.seconds, fingerprint(data), t.cpuSeconds};
  });
  compare(state, reference, [&] {
    const Timing t = timing([&] {
      const QuietStdout quiet;
      DoTheSimulationP(box.nx, box.ny, box.nz, hf, kSeed, data.data(), box.length(), box.width(),
                       box.height(), kAlphaEpsilon, kL, kGamma);
    });
    return Measured{t.seconds, fingerprint(data), t.cpuSeconds};
  });
  state.SetLabel(std::to_string(box.nx) + "x" + std::to_string(box.ny) + "x" +
                 std::to_string(box.nz) + (hf ? " compensated" : " plain"));
}
// size index, compensation, threads (0 = all cores)
BENCHMARK(WholeCall)
    ->Args({0, 1, 0})
    ->Args({0, 1, 2})
    ->Args({0, 1, 1})
    ->Args({0, 0, 0})
    ->Args({0, 0, 2})
    ->Args({0, 0, 1})
    ->Args({1, 1, 0})
    ->Args({2, 1, 0})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kSecond);

// Narrow cells: 2048 x 1 x 1 with spacings 40, 0.25 and 0.25, L 0.4 and no
// compensation, where every wave vector is cell-averaged. One thread.
void EveryModeCellAveraged(benchmark::State &state) {
  const Threads threads(1);
  const std::int64_t nx = 2048;
  const float length = 40.0f * nx, width = 0.25f, height = 0.25f, L = 0.4f;
  std::vector<float> data(12 * nx);
  const Measured &reference = referenceOnce(std::string("narrow cells"), [&] {
    const Timing t = timing([&] {
      brisolt::reference::simulateBox(nx, 1, 1, false, kSeed, data.data(), length, width, height,
                                      kAlphaEpsilon, L, kGamma);
    });
    return Measured{t.seconds, fingerprint(data), t.cpuSeconds};
  });
  compare(state, reference, [&] {
    const Timing t = timing([&] {
      const QuietStdout quiet;
      DoTheSimulationP(nx, 1, 1, false, kSeed, data.data(), length, width, height, kAlphaEpsilon, L,
                       kGamma);
    });
    return Measured{t.seconds, fingerprint(data), t.cpuSeconds};
  });
  state.SetLabel("2048x1x1 plain");
}
BENCHMARK(EveryModeCellAveraged)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// The default box's synthesis grid and buffers, with the half-spectrum fill
// set up as DoTheSimulationP sets it up.
class DefaultSynthesis {
public:
  explicit DefaultSynthesis(bool hf)
      : grid_(kDefault.nx, 2 * kDefault.ny, 2 * kDefault.nz, extents()), data_(kDefault.floats()),
        hf_(hf) {
    SetLimNormK(3, grid_.Lmax.v, kL, limits_.v);
    const long size = grid_.N1 * grid_.N2 * grid_.N3;
    for (int c = 0; c < 3; c++) {
      view_[c] = f3tensorK(1, grid_.N1, 1, grid_.N2, 1, grid_.N3, data_.data() + c * size);
      nyquist_[c] = matrix(1, grid_.N1, 1, 2 * grid_.N2);
    }
  }
  ~DefaultSynthesis() {
    for (int c = 0; c < 3; c++) {
      free_f3tensorK(view_[c], 1, grid_.N1, 1, grid_.N2, 1, grid_.N3);
      free_matrix(nyquist_[c], 1, grid_.N1, 1, 2 * grid_.N2);
    }
  }

  brisolt::detail::HalfSpectrumFill fill() {
    seedState_ = -kSeed;
    return brisolt::detail::HalfSpectrumFill(view_, nyquist_, grid_.N1, grid_.N2, grid_.N3,
                                             grid_.Lmax, kAlphaEpsilon, kL, kGamma, &seedState_,
                                             limits_, false, hf_);
  }

  // The processed wave vectors in the serial order.
  template <class Visit> void forEachWaveVector(Visit visit) const {
    vector3 k;
    for (long i = 1; i <= grid_.N1; i++) {
      k[0] = grid_.k1(i);
      for (long j = 1; j <= grid_.N2; j++) {
        k[1] = grid_.k2(j);
        for (long l = 1; l <= grid_.M3; l++) {
          k[2] = grid_.k3(l);
          if (grid_.processed(i, j, l))
            visit(k);
        }
      }
    }
  }

  // The reference's colouring matrix: cell average, compensated or plain factor.
  matrix3 referenceColouring(vector3 k) const {
    if (std::fabs(k[0] * kL) < limits_[0] && std::fabs(k[1] * kL) < limits_[1] &&
        std::fabs(k[2] * kL) < limits_[2])
      return Msqrt(phiInt(kAlphaEpsilon, kL, kGamma, k, grid_.Lmax, false, 0.0025f));
    if (hf_)
      return Msqrt(
          phi(kAlphaEpsilon, kL, kGamma, k, false, grid_.N1, grid_.N2, grid_.N3, grid_.Lmax));
    return sqrtphi(kAlphaEpsilon, kL, kGamma, k, false);
  }

  const std::vector<float> &data() const { return data_; }

private:
  static vector3 extents() {
    vector3 e;
    e[0] = kDefault.length(), e[1] = 2.0f * kDefault.width(), e[2] = 2.0f * kDefault.height();
    return e;
  }

  brisolt::detail::WaveGrid grid_;
  std::vector<float> data_;
  bool hf_;
  vector3 limits_;
  float ***view_[3];
  float **nyquist_[3];
  long seedState_ = 0;
};

// Six deviates per wave vector in the serial order; the library parks them in the box.
void StageDraws(benchmark::State &state) {
  DefaultSynthesis synthesis(true);
  const Measured &reference = referenceOnce(0, [&] {
    Measured r{0.0, 0};
    r.seconds = seconds([&] {
      long seedState = -kSeed;
      float sum = 0.0f;
      synthesis.forEachWaveVector([&](vector3) {
        for (int n = 0; n < 6; n++)
          sum += gasdev(&seedState);
      });
      benchmark::DoNotOptimize(sum);
    });
    return r;
  });
  compare(state, reference, [&] {
    auto fill = synthesis.fill();
    return Measured{seconds([&] { fill.draw(); }), 0};
  });
  state.counters.erase("identical");
  state.counters.erase("threads");
}
BENCHMARK(StageDraws)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// Colouring matrices of all wave vectors, compensation on. The library's
// figure includes applying them to the parked draws and storing the amplitudes.
void StageColouring(benchmark::State &state) {
  const Threads threads((int)state.range(0));
  DefaultSynthesis synthesis(true);
  const Measured &reference = referenceOnce(1, [&] {
    std::uint64_t h = 0;
    const Timing t = timing([&] {
      synthesis.forEachWaveVector([&](vector3 k) {
        const matrix3 A = synthesis.referenceColouring(k);
        h = fingerprint(&A.m[0][0], 9, h);
      });
    });
    benchmark::DoNotOptimize(h);
    return Measured{t.seconds, 0, t.cpuSeconds};
  });
  compare(state, reference, [&] {
    auto fill = synthesis.fill();
    fill.draw();
    const Timing t = timing([&] { fill.colour(); });
    return Measured{t.seconds, 0, t.cpuSeconds};
  });
  state.counters.erase("identical");
}
BENCHMARK(StageColouring)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// The square root of compensated tensors of the default box: Msqrt against
// the library's batches as the colouring hands them over, with the portable
// kernel (0), the AVX2 one (1) and the best one for this processor (2).
void SquareRoot(benchmark::State &state) {
  DefaultSynthesis synthesis(true);
  std::vector<matrix3> tensors;
  long n = 0;
  vector3 lmax;
  lmax[0] = kDefault.length(), lmax[1] = 2.0f * kDefault.width(),
  lmax[2] = 2.0f * kDefault.height();
  synthesis.forEachWaveVector([&](vector3 k) {
    if (n++ % 64 == 0)
      tensors.push_back(phi(kAlphaEpsilon, kL, kGamma, k, false, kDefault.nx, 2 * kDefault.ny,
                            2 * kDefault.nz, lmax));
  });
  const int batch = brisolt::detail::kMaxSquareRootBatch;
  const brisolt::detail::KernelChoice kernels[] = {brisolt::detail::KernelChoice::portable,
                                                   brisolt::detail::KernelChoice::avx2,
                                                   brisolt::detail::KernelChoice::best};
  const brisolt::detail::KernelChoice kernel = kernels[state.range(0)];
  if (kernel == brisolt::detail::KernelChoice::best)
    state.SetLabel(brisolt::detail::usesAvx512(kernel) ? "AVX-512" : "AVX2");
  tensors.resize(tensors.size() / batch * batch);
  std::vector<matrix3> roots(tensors.size());
  const Measured &reference = referenceOnce(2, [&] {
    const double t = seconds([&] {
      for (std::size_t m = 0; m < tensors.size(); m++)
        roots[m] = Msqrt(tensors[m]);
    });
    return Measured{t, fingerprint(roots)};
  });
  double total = 0.0;
  compare(state, reference, [&] {
    const double t = seconds([&] {
      for (std::size_t m = 0; m < tensors.size(); m += batch)
        brisolt::detail::msqrt3(&tensors[m], &roots[m], batch, kernel);
    });
    total += t;
    return Measured{t, fingerprint(roots)};
  });
  state.counters["ns_per_matrix"] = 1e9 * total / (double)(state.iterations() * tensors.size());
  state.counters["reference_ns_per_matrix"] = 1e9 * reference.seconds / (double)tensors.size();
  state.counters.erase("threads");
}
BENCHMARK(SquareRoot)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The spectrum levels of the alias wave vectors of the default box: Ek4
// through pow against the library's fast path (its floats are identical).
void AliasLevels(benchmark::State &state) {
  DefaultSynthesis synthesis(true);
  std::vector<float> arguments;
  const float shift = (float)M_PI; // 2 pi N / L along y and z: the sampling wave number
  long n = 0;
  synthesis.forEachWaveVector([&](vector3 k) {
    if (n++ % 64 != 0)
      return;
    for (int i = -2; i <= 2; i++)
      for (int j = -2; j <= 2; j++) {
        if (i == 0 && j == 0)
          continue;
        const float k2 = k[1] + i * shift, k3 = k[2] + j * shift;
        arguments.push_back((k[0] * k[0] + k2 * k2) + k3 * k3);
      }
  });
  std::vector<float> levels(arguments.size());
  const Measured &reference = referenceOnce(3, [&] {
    const double t = seconds([&] {
      for (std::size_t m = 0; m < arguments.size(); m++)
        levels[m] = Ek4(kAlphaEpsilon, kL, arguments[m]);
    });
    return Measured{t, fingerprint(levels)};
  });
  const brisolt::detail::Ek4FastPath fast(kAlphaEpsilon, kL);
  double total = 0.0;
  compare(state, reference, [&] {
    const double t = seconds([&] {
      for (std::size_t m = 0; m < arguments.size(); m += 24)
        fast(&arguments[m], &levels[m], 24);
    });
    total += t;
    return Measured{t, fingerprint(levels)};
  });
  state.counters["ns_per_level"] = 1e9 * total / (double)(state.iterations() * arguments.size());
  state.counters["reference_ns_per_level"] = 1e9 * reference.seconds / (double)arguments.size();
  state.counters.erase("threads");
}
BENCHMARK(AliasLevels)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Whole calls on 2^k synthesis grid points (lateral grid of the default box,
// N1 = 2^k / 4096), compensation off: time per N log2 N.
void Scaling(benchmark::State &state) {
  const int log2Points = (int)state.range(0);
  const Box box{(std::int64_t)1 << (log2Points - 12), 32, 32};
  std::vector<float> data(box.floats());
  double total = 0.0;
  for (auto _ : state) {
    const double t = seconds([&] {
      const QuietStdout quiet;
      DoTheSimulationP(box.nx, box.ny, box.nz, false, kSeed, data.data(), box.length(), box.width(),
                       box.height(), kAlphaEpsilon, kL, kGamma);
    });
    state.SetIterationTime(t);
    total += t;
  }
  const double points = std::ldexp(1.0, log2Points);
  state.counters["points"] = points;
  state.counters["ns_per_NlogN"] = 1e9 * total / (double)state.iterations() / (points * log2Points);
  state.counters["threads"] = brisolt::detail::threadCount();
}
BENCHMARK(Scaling)->DenseRange(20, 28, 2)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
