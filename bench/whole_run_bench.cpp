// The whole galevox process on the default box (allocation, synthesis,
// writing, checksums, the synced files) against the straightforward serial
// synthesis, in paired runs alternated: the reference in this process, then
// galevox as a child writing to a scratch folder. Reports the median and the
// spread of the pairs' ratios, and the child's peak resident memory.
// GALEVOX_TOOL in the environment names another galevox build to time, for a
// table of the tool before a change.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "reference.hpp"

namespace {

// The default box with the window's start values, as synthesis_bench uses.
constexpr std::int64_t kNx = 4096, kNy = 32, kNz = 32, kSeed = 202;
constexpr float kSpacing = 2.0f, kAlphaEpsilon = 1.0f, kL = 40.0f, kGamma = 3.0f;
constexpr int kPairs = 3;

double referenceSeconds(bool hf) {
  std::vector<float> data(12 * kNx * kNy * kNz);
  const auto start = std::chrono::steady_clock::now();
  brisolt::reference::simulateBox(kNx, kNy, kNz, hf, kSeed, data.data(), kSpacing * kNx,
                                  kSpacing * kNy, kSpacing * kNz, kAlphaEpsilon, kL, kGamma);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct ToolRun {
  double seconds;
  long peakKiB;
};

// One galevox process, standard output discarded; its files are removed after.
ToolRun toolRun(bool hf) {
  const char *tool = std::getenv("GALEVOX_TOOL");
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("whole_run_bench." + std::to_string(getpid()));
  const std::vector<std::string> args = {tool != nullptr ? tool : GALEVOX_TOOL,
                                         "--nx",
                                         std::to_string(kNx),
                                         "--ny",
                                         std::to_string(kNy),
                                         "--nz",
                                         std::to_string(kNz),
                                         "--dx",
                                         "2",
                                         "--dy",
                                         "2",
                                         "--dz",
                                         "2",
                                         "--alpha-eps",
                                         "1",
                                         "--length-scale",
                                         "40",
                                         "--gamma",
                                         "3",
                                         "--seed",
                                         std::to_string(kSeed),
                                         hf ? "--hf" : "--no-hf",
                                         "--quiet",
                                         "--out-dir",
                                         folder.string()};
  std::vector<char *> argv;
  for (const std::string &a : args)
    argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    throw std::runtime_error("galevox failed");
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::filesystem::remove_all(folder);
  return {seconds, usage.ru_maxrss};
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

void WholeRun(benchmark::State &state) {
  const bool hf = state.range(0) != 0;
  std::vector<double> references, tools, ratios;
  long peakKiB = 0;
  for (auto _ : state) {
    for (int pair = 0; pair < kPairs; pair++) {
      const double reference = referenceSeconds(hf);
      const ToolRun run = toolRun(hf);
      references.push_back(reference);
      tools.push_back(run.seconds);
      ratios.push_back(reference / run.seconds);
      peakKiB = std::max(peakKiB, run.peakKiB);
    }
    state.SetIterationTime(median(tools));
  }
  state.counters["pairs"] = (double)ratios.size();
  state.counters["reference_s"] = median(references);
  state.counters["galevox_s"] = median(tools);
  state.counters["galevox_min_s"] = *std::min_element(tools.begin(), tools.end());
  state.counters["galevox_max_s"] = *std::max_element(tools.begin(), tools.end());
  state.counters["speedup"] = median(ratios);
  state.counters["speedup_min"] = *std::min_element(ratios.begin(), ratios.end());
  state.counters["speedup_max"] = *std::max_element(ratios.begin(), ratios.end());
  state.counters["peak_kib"] = (double)peakKiB;
  state.SetLabel(hf ? "compensated" : "plain");
}
// compensation
BENCHMARK(WholeRun)->Arg(1)->Arg(0)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
