// The box's files at the default box (4096 x 32 x 32) from a buffer of
// turbulence-like values: what each writer takes once the synthesis is done,
// on one thread. Every file is written and synced to a scratch folder, as a
// run writes it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "driver/box/box_view.hpp"
#include "driver/files/output_file.hpp"
#include "driver/formats/box_files.hpp"
#include "driver/formats/bts_file.hpp"
#include "driver/formats/wnd_file.hpp"

namespace {

using namespace galevox;

// One box shared by the benchmarks below. The buffer holds 12 * 4096 * 32 * 32 = 50,331,648 floats
// (192 MiB): three components, each on a grid doubled in both lateral directions, hence 3 * 2 * 2
// = 12 per box point.
struct DefaultBox {
  DefaultBox() : values(12ul * 4096 * 32 * 32) {
    p.fileNames = {"u.bin", "v.bin", "w.bin"};
    p.pointsLong = 4096, p.pointsWide = 32, p.pointsHigh = 32;
    // Spacing is 2 along every axis: 8192 / 4096 and 64 / 32.
    p.fieldLength = 8192.0f, p.fieldWidth = 64.0f, p.fieldHeight = 64.0f;
    p.alphaEpsilon = 1.0f, p.L = 40.0f, p.gamma = 3.0f, p.seed = 202;
    // The fixed seed gives the same values in every run, so timings compare like with like.
    std::mt19937 engine(202);
    std::normal_distribution<float> deviate(0.0f, 1.0f);
    for (float &v : values)
      v = deviate(engine);
  }
  // Only the pointer is handed over, not a length, so the point counts in p and the size of values
  // must change together.
  BoxView view() const { return BoxView::ofBuffer(p, values.data()); }

  RunParameters p;
  std::vector<float> values;
  const Hub hub{10.0, 100.0, 0.2};
};

// Built on the first call and then kept. Callers fetch it before their timing loop, so filling the
// buffer is not timed.
const DefaultBox &defaultBox() {
  static const DefaultBox box;
  return box;
}

// The process id in the name keeps two concurrent runs from writing to the same file.
std::string scratchFile(const char *name) {
  return (std::filesystem::temp_directory_path() /
          ("files_bench." + std::to_string(getpid()) + "." + name))
      .string();
}

void Sigmas(benchmark::State &state) {
  const DefaultBox &box = defaultBox();
  for (auto _ : state)
    benchmark::DoNotOptimize(componentSigmas(box.view()));
}
BENCHMARK(Sigmas)->Unit(benchmark::kMillisecond);

// write(path, box, sigmas) writes file `name` of the default box once per iteration.
template <typename Write>
void timeFile(benchmark::State &state, const char *name, const Write &write) {
  const DefaultBox &box = defaultBox();
  // Computed once ahead of the loop, so a writer's time excludes the pass that the Sigmas
  // benchmark measures.
  const std::array<double, 3> sigmas = componentSigmas(box.view());
  const std::string path = scratchFile(name);
  for (auto _ : state)
    benchmark::DoNotOptimize(write(path, box, sigmas));
  // All iterations write to the same path, so one removal after the loop is enough.
  std::filesystem::remove(path);
}

void ComponentFile(benchmark::State &state) {
  timeFile(state, "u.bin", [](const std::string &path, const DefaultBox &box, const auto &) {
    return writeEncodedFile(path, "u.bin",
                            [&](ByteSink &out) { encodeComponentFile(out, box.view(), 0); });
  });
}
BENCHMARK(ComponentFile)->Unit(benchmark::kMillisecond);

void BtsFile(benchmark::State &state) {
  timeFile(state, "box.bts",
           [](const std::string &path, const DefaultBox &box, const auto &sigmas) {
             return writeEncodedFile(path, "box.bts", [&](ByteSink &out) {
               encodeBtsFile(out, box.p, box.view(), {box.hub, "files_bench"}, sigmas);
             });
           });
}
BENCHMARK(BtsFile)->Unit(benchmark::kMillisecond);

void WndFile(benchmark::State &state) {
  timeFile(state, "box.wnd",
           [](const std::string &path, const DefaultBox &box, const auto &sigmas) {
             return writeEncodedFile(path, "box.wnd", [&](ByteSink &out) {
               // wndEncoding is evaluated inside the callback, so its cost counts towards the .wnd
               // time, unlike that of the sigmas.
               encodeWndFile(out, box.p, box.view(), {box.hub, "files_bench"},
                             wndEncoding(box.p, box.view(), box.hub, sigmas));
             });
           });
}
BENCHMARK(WndFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
