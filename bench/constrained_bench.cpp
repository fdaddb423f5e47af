// What constraints cost on top of the synthesis at the default box: the
// plain DoTheSimulationP call and the constrained brisolt_constrain call of
// the same box, alternated in pairs, with five three-component series (the
// centre of the grid and four points 16 m around it), taken from another
// seed; then the cost against the number of points; then the peak resident
// memory of a process making the box either way. Prints markdown tables.
// The scaling rows take the median of three pairs, one pair above 20 points.
//
//   ./build/constrained_bench [pairs]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "brisolt/brisolt.h"

namespace {

constexpr std::int64_t kNx = 4096, kNy = 32, kNz = 32;

brisolt_box defaultBox(bool hf, std::int64_t seed) {
  return {kNx, kNy, kNz, hf, seed, 2.0f * kNx, 2.0f * kNy, 2.0f * kNz, 1.0f, 40.0f, 3.0f};
}

void plain(const brisolt_box &b, float *data) {
  DoTheSimulationP(b.points_long, b.points_wide, b.points_high, b.extra_hi_freq_variance, b.seed,
                   data, b.field_length, b.field_width, b.field_height, b.alpha_epsilon, b.L,
                   b.gamma);
}

struct Lines {
  std::vector<std::vector<double>> values;
  std::vector<brisolt_constraint_line> lines;
};

// Three components at each node, from the box of seed 99, demeaned.
Lines linesAt(const std::vector<std::pair<int, int>> &nodes, bool hf) {
  std::vector<float> source(12 * kNx * kNy * kNz);
  plain(defaultBox(hf, 99), source.data());
  Lines l;
  l.values.resize(3 * nodes.size());
  for (std::size_t p = 0; p < nodes.size(); p++) {
    brisolt_constraint_line line{nodes[p].first, nodes[p].second, 0.0, 0.0, 7, {}};
    for (int c = 0; c < 3; c++) {
      std::vector<double> &v = l.values[3 * p + (std::size_t)c];
      double mean = 0.0;
      for (std::int64_t i = 0; i < kNx; i++) {
        v.push_back(source[(std::size_t)(
            c * kNx * 4 * kNy * kNz + (i * 2 * kNy + nodes[p].first) * 2 * kNz + nodes[p].second)]);
        mean += v.back();
      }
      for (double &x : v)
        x -= mean / kNx;
      line.values[c] = v.data();
    }
    l.lines.push_back(line);
  }
  return l;
}

const std::vector<std::pair<int, int>> kRotorNodes = {
    {16, 16}, {8, 16}, {24, 16}, {16, 8}, {16, 24}};

std::vector<std::pair<int, int>> gridNodes(int count) {
  std::vector<std::pair<int, int>> nodes;
  for (int p = 0; p < count; p++)
    nodes.push_back({1 + 3 * (p % 10), 1 + 3 * (p / 10)});
  return nodes;
}

double seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Pair {
  double plain, constrained;
  double extra() const { return constrained / plain - 1.0; }
};

Pair timedPair(bool hf, const Lines &l, std::vector<float> &data) {
  const brisolt_box box = defaultBox(hf, 202);
  auto start = std::chrono::steady_clock::now();
  plain(box, data.data());
  const double a = seconds(start);
  start = std::chrono::steady_clock::now();
  brisolt_constrain(&box, data.data(), (std::int64_t)l.lines.size(), l.lines.data(), nullptr);
  return {a, seconds(start)};
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Peak resident KiB of a child that allocates the buffer and makes the box.
long childPeakKiB(bool constrained) {
  const pid_t pid = fork();
  if (pid == 0) {
    const Lines l = constrained ? linesAt(kRotorNodes, true) : Lines();
    std::vector<float> data(12 * kNx * kNy * kNz);
    const brisolt_box box = defaultBox(true, 202);
    if (constrained)
      brisolt_constrain(&box, data.data(), 5, l.lines.data(), nullptr);
    else
      plain(box, data.data());
    _exit(0);
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  return usage.ru_maxrss;
}

} // namespace

int main(int argc, char **argv) {
  const int pairs = argc > 1 ? std::atoi(argv[1]) : 5;
  // The echo of every call would bury the tables.
  brisolt_set_echo([](const char *, void *) {}, nullptr);
  std::vector<float> data(12 * kNx * kNy * kNz);
  std::printf("| Compensation | Points | Pairs | Plain (s) | Constrained (s) | Extra (median) | "
              "Extra range |\n|---|---|---|---|---|---|---|\n");
  for (bool hf : {true, false}) {
    const Lines l = linesAt(kRotorNodes, hf);
    std::vector<double> a, b, extra;
    for (int p = 0; p < pairs; p++) {
      const Pair t = timedPair(hf, l, data);
      a.push_back(t.plain), b.push_back(t.constrained), extra.push_back(t.extra());
    }
    std::printf("| %s | 5 x 3 | %d | %.3f | %.3f | %.2f | %.2f-%.2f |\n", hf ? "on" : "off", pairs,
                median(a), median(b), median(extra), *std::min_element(extra.begin(), extra.end()),
                *std::max_element(extra.begin(), extra.end()));
    std::fflush(stdout);
  }
  std::printf("\n| Points (3 components each) | Plain (s) | Constrained (s) | Extra |\n"
              "|---|---|---|---|\n");
  for (int count : {1, 5, 10, 20, 50, 100}) {
    const Lines l = linesAt(gridNodes(count), true);
    std::vector<double> a, b, extra;
    for (int p = 0; p < (count > 20 ? 1 : 3); p++) {
      const Pair t = timedPair(true, l, data);
      a.push_back(t.plain), b.push_back(t.constrained), extra.push_back(t.extra());
    }
    std::printf("| %d | %.3f | %.3f | %.2f |\n", count, median(a), median(b), median(extra));
    std::fflush(stdout);
  }
  const long plainKiB = childPeakKiB(false), constrainedKiB = childPeakKiB(true);
  std::printf("\n| Process | Peak RSS (KiB) |\n|---|---|\n| plain | %ld |\n| constrained, 5 "
              "points | %ld (%.1f %% more) |\n",
              plainKiB, constrainedKiB, 100.0 * ((double)constrainedKiB / (double)plainKiB - 1.0));
}
