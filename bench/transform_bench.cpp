// The inverse real 3-D transform of one velocity component at the default box
// size (4096 x 64 x 64): rlft3(-1), the library's fast inverse, and FFTW's
// single-precision complex-to-real transform of the same size, all in one run.
// FFTW runs in place on its padded layout (the same memory footprint as the
// library's in-place transform) with a plan made once per thread count with
// FFTW_MEASURE, outside the timing; it gets the same thread count as the fast
// inverse. Every iteration starts from the same half spectrum, restored outside
// the timing. Each benchmark is repeated and the ratios use the fastest
// repetition, which is the least disturbed by other work on a shared machine.
#include <benchmark/benchmark.h>

#include <fftw3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "kit/containers.hpp"
#include "kit/fft.h"
#include "transform/fast_transform.hpp"

namespace {

constexpr unsigned long kN1 = 4096, kN2 = 64, kN3 = 64;
constexpr std::size_t kFieldFloats = kN1 * kN2 * kN3, kNyqFloats = kN1 * 2 * kN2;

// One component's half spectrum (uniform values; the timing does not depend on them).
struct Spectrum {
  Spectrum() : field(kFieldFloats), nyq(kNyqFloats) {
    std::mt19937 engine(202);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (float &v : field)
      v = uniform(engine);
    for (float &v : nyq)
      v = uniform(engine);
  }
  std::vector<float> field, nyq;
};

const Spectrum &input() {
  static const Spectrum spectrum;
  return spectrum;
}

// The field and Nyquist plane as the unit-offset containers that rlft3 takes.
class Component {
public:
  Component()
      : field_(input().field), tensor_(f3tensorK(1, kN1, 1, kN2, 1, kN3, field_.data())),
        nyq_(matrix(1, kN1, 1, 2 * kN2)) {
    restore();
  }
  Component(const Component &) = delete;
  Component &operator=(const Component &) = delete;
  ~Component() {
    free_matrix(nyq_, 1, kN1, 1, 2 * kN2);
    free_f3tensorK(tensor_, 1, kN1, 1, kN2, 1, kN3);
  }
  void restore() {
    std::memcpy(field_.data(), input().field.data(), kFieldFloats * sizeof(float));
    std::memcpy(&nyq_[1][1], input().nyq.data(), kNyqFloats * sizeof(float));
  }
  float ***tensor() { return tensor_; }
  float **nyq() { return nyq_; }
  float *fieldData() { return field_.data(); }

private:
  std::vector<float> field_;
  float ***tensor_;
  float **nyq_;
};

double fastest(const std::vector<double> &times) {
  return *std::min_element(times.begin(), times.end());
}

void BM_Rlft3Reference(benchmark::State &state) {
  Component c;
  for (auto _ : state) {
    rlft3(c.tensor(), c.nyq(), kN1, kN2, kN3, -1);
    state.PauseTiming();
    c.restore();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Rlft3Reference)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", fastest);

// The fast inverse and FFTW are timed alike: 1 and 2 threads, repeated, fastest kept.
void timedOnOneAndTwoThreads(benchmark::internal::Benchmark *b) {
  b->ArgName("threads")
      ->Arg(1)
      ->Arg(2)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinTime(1.0)
      ->Repetitions(5)
      ->ComputeStatistics("min", fastest);
}

void BM_FastInverse(benchmark::State &state) {
  Component c;
  const int threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    brisolt::detail::inverseRealFft3d(c.fieldData(), &c.nyq()[1][1], kN1, kN2, kN3, threads);
    state.PauseTiming();
    c.restore();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FastInverse)->Apply(timedOnOneAndTwoThreads);

// Gives FFTW the same threads as the fast inverse, for the plans made next.
bool fftwThreads(int threads) {
  static const bool ready = fftwf_init_threads() != 0;
  if (ready)
    fftwf_plan_with_nthreads(threads);
  return ready;
}

// FFTW's in-place layout: row j of the complex input holds kN3/2 + 1 values,
// so a real output row of kN3 values is padded to 2 * (kN3/2 + 1) floats.
class FftwInPlace {
public:
  // Plans for the thread count last given to fftwThreads.
  FftwInPlace()
      : data_(fftwf_alloc_complex(kRows * kRowComplex)),
        plan_(fftwf_plan_dft_c2r_3d(kN1, kN2, kN3, data_, reinterpret_cast<float *>(data_),
                                    FFTW_MEASURE | FFTW_DESTROY_INPUT)) {}
  FftwInPlace(const FftwInPlace &) = delete;
  FftwInPlace &operator=(const FftwInPlace &) = delete;
  ~FftwInPlace() {
    fftwf_destroy_plan(plan_);
    fftwf_free(data_);
  }
  // The same half spectrum, the Nyquist value of each row appended to it.
  void restore() {
    for (std::size_t r = 0; r < kRows; r++) {
      std::memcpy(data_[r * kRowComplex], &input().field[r * kN3], kN3 * sizeof(float));
      std::memcpy(data_[r * kRowComplex + kN3 / 2], &input().nyq[2 * r], 2 * sizeof(float));
    }
  }
  void execute() { fftwf_execute(plan_); }

private:
  static constexpr std::size_t kRowComplex = kN3 / 2 + 1, kRows = kN1 * kN2;
  fftwf_complex *data_;
  fftwf_plan plan_;
};

void BM_FftwComplexToReal(benchmark::State &state) {
  const int threads = static_cast<int>(state.range(0));
  if (!fftwThreads(threads)) {
    state.SkipWithError("FFTW thread support not available");
    return;
  }
  // Planning with FFTW_MEASURE takes seconds: once per thread count, not per repetition.
  static std::map<int, FftwInPlace> transforms;
  FftwInPlace &fftw = transforms.try_emplace(threads).first->second;
  fftw.restore();
  for (auto _ : state) {
    fftw.execute();
    state.PauseTiming();
    fftw.restore();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FftwComplexToReal)->Apply(timedOnOneAndTwoThreads);

// Console output plus the ratios between the fastest repetitions.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min")
        milliseconds_[run.run_name.function_name + "/" + run.run_name.args] =
            run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void printRatios() const {
    const double reference = find("BM_Rlft3Reference/");
    std::printf("\nratios of the fastest repetitions (time / time):\n");
    for (const char *threads : {"1", "2"}) {
      const std::string arg = std::string("threads:") + threads;
      const double fast = find("BM_FastInverse/" + arg);
      const double fftw = find("BM_FftwComplexToReal/" + arg);
      std::printf("  %s thread(s): fast / FFTW = %.2f   rlft3 / fast = %.1f\n", threads,
                  fast / fftw, reference / fast);
    }
  }

private:
  double find(const std::string &name) const {
    const auto it = milliseconds_.find(name);
    return it == milliseconds_.end() ? 0.0 / 0.0 : it->second;
  }
  std::map<std::string, double> milliseconds_;
};

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  benchmark::Shutdown();
  return 0;
}
