// Unit costs of the steps of a box in parts, on one thread, for the cost
// model of docs/scaling.md: the generator pass per wave vector and its floor, the colouring
// per wave vector (with and without compensation), the transforms within the
// planes and along x per grid point. Default box 4096 x 32 x 32.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "brisolt/brisolt.h"

namespace {

brisolt_box defaultBox(bool compensation) {
  brisolt_box box{};
  box.points_long = 4096;
  box.points_wide = 32;
  box.points_high = 32;
  box.extra_hi_freq_variance = compensation;
  box.seed = 202;
  box.field_length = 8192.0f;
  box.field_width = 64.0f;
  box.field_height = 64.0f;
  box.alpha_epsilon = 1.0f;
  box.L = 40.0f;
  box.gamma = 3.0f;
  return box;
}

// Wave vectors with their own draws: about half of the nx * 2ny * 2nz grid.
double waveVectors(const brisolt_box &b) {
  return 2.0 * (double)b.points_long * (double)b.points_wide * (double)b.points_high;
}
double gridPoints(const brisolt_box &b) {
  return 4.0 * (double)b.points_long * (double)b.points_wide * (double)b.points_high;
}

void perUnit(benchmark::State &state, const char *name, double units) {
  state.counters[name] =
      benchmark::Counter(units * (double)state.iterations(),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_GeneratorPass(benchmark::State &state) {
  brisolt_set_threads(1);
  const brisolt_box box = defaultBox(true);
  brisolt_draw_state end;
  for (auto _ : state)
    brisolt_draw_state_at(&box, box.points_long, &end);
  perUnit(state, "s_per_wave_vector", waveVectors(box));
}
BENCHMARK(BM_GeneratorPass)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of the generator pass: ran1's shuffle alone, as the pass follows
// it (each table entry holds the entry its value points to, so a draw is one
// load that depends on the one before), over as many draws as the pass makes:
// six deviates a wave vector, in tries of two draws kept with probability pi / 4.
void BM_ShuffleChain(benchmark::State &state) {
  struct Entry {
    Entry *next;
    std::int64_t value;
  };
  const double wave = waveVectors(defaultBox(true));
  const auto draws = (std::int64_t)(wave * 6.0 * 4.0 / 3.141592653589793);
  Entry table[32];
  // Words from a short cycle, with their entries: the chain's pace does not depend on them.
  std::vector<Entry> words(1 << 16);
  std::int64_t word = 202;
  for (Entry &w : words) {
    word = word * 16807 % 2147483647;
    w = {&table[word >> 26], word};
  }
  for (int i = 0; i < 32; i++)
    table[i] = words[(std::size_t)i];
  Entry *current = &table[0];
  for (auto _ : state) {
    for (std::int64_t d = 0; d < draws; d++) {
      Entry *const e = current;
      current = e->next;
      *e = words[(std::size_t)d & 0xFFFF];
    }
    benchmark::DoNotOptimize(current);
  }
  perUnit(state, "s_per_wave_vector", wave);
}
BENCHMARK(BM_ShuffleChain)->Unit(benchmark::kMillisecond)->UseRealTime();

struct WholePart {
  explicit WholePart(const brisolt_box &b)
      : box(b), endPair(b.points_long / 2 + 1), planes(3 * (std::size_t)gridPoints(b)),
        nyquist(3 * b.points_long * 4 * b.points_wide) {
    brisolt_draw_state_at(&box, 0, &start);
  }
  void colour() {
    brisolt_part_colour(&box, 0, endPair, &start, nullptr, planes.data(), nyquist.data());
  }
  brisolt_box box;
  std::int64_t endPair;
  std::vector<float> planes, nyquist;
  brisolt_draw_state start;
};

void BM_Colouring(benchmark::State &state) {
  brisolt_set_threads(1);
  WholePart part(defaultBox(state.range(0) != 0));
  for (auto _ : state)
    part.colour();
  perUnit(state, "s_per_wave_vector", waveVectors(part.box));
}
BENCHMARK(BM_Colouring)
    ->ArgName("compensation")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_PlaneTransforms(benchmark::State &state) {
  brisolt_set_threads(1);
  WholePart part(defaultBox(false));
  for (auto _ : state) {
    state.PauseTiming();
    part.colour();
    state.ResumeTiming();
    brisolt_part_transform_planes(&part.box, 0, part.endPair, part.planes.data(),
                                  part.nyquist.data());
  }
  perUnit(state, "s_per_point", 3 * gridPoints(part.box));
}
BENCHMARK(BM_PlaneTransforms)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ColumnTransforms(benchmark::State &state) {
  brisolt_set_threads(1);
  WholePart part(defaultBox(false));
  part.colour();
  const std::int64_t columns = 2 * part.box.points_wide * part.box.points_high;
  for (auto _ : state)
    for (int c = 0; c < 3; c++)
      brisolt_transform_columns(part.box.points_long, columns,
                                part.planes.data() + c * (std::size_t)gridPoints(part.box));
  perUnit(state, "s_per_point", 3 * gridPoints(part.box));
}
BENCHMARK(BM_ColumnTransforms)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
BENCHMARK_MAIN();
