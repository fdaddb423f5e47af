// Load-case sets: the boxes a load-case file asks for (driver/files/
// case_file.hpp), each planned and checked as a run of its own before
// anything is synthesised or written.
//
// Per set and hub speed U, with the set's keys over the shared ones:
// - the design standard at U and the hub height gives the tensor and sigma1;
// - y, z: ny, nz points (default 32) at dy = dz, the spacing that spans the
//   rotor with its margin node to node (grid.dy, grid.dz when given); a grid
//   whose bottom row is not above the ground is refused;
// - x: the box lasts `duration` at U: dx = U * duration / nx, nx given or
//   the fewest (a power of two) that keep dx at most dy;
// - seeds: first_seed + 1000 * round(100 * U) + r for replicate r, so that
//   adding speeds or replicates keeps the seeds of the cases there were; sets
//   count from 1 + 100000000 per set unless first_seed is given. Two cases
//   of the file whose seeds give one box (driver/plan/drawn_seed.hpp), or
//   with one name, are refused;
// - at most 100000 cases a file, counted before any is planned.
#ifndef GALEVOX_DRIVER_SETS_CASE_SET_HPP
#define GALEVOX_DRIVER_SETS_CASE_SET_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "driver/inputs/case_file.hpp"
#include "driver/plan/run_plan.hpp"

namespace galevox {

struct PlannedCase {
  std::string name; // the box's stem without "_u": NTM_U10.0_s1000001
  std::string set;
  double hubSpeed = 0.0;
  double duration = 0.0;
  bool nxFromSpacing = false; // nx was chosen for dx <= dy
  RunPlan plan;               // one box
};

struct CaseSetPlan {
  std::vector<PlannedCase> cases;
  std::string outDir;
  std::string indexFile; // <outDir>/<case file's stem>.csv
  int threads = 0;       // the library's for the syntheses, and so for the memory need
  std::vector<std::string> warnings;
};

// Plans every case of `file` with its files in `outDir`, synthesised on
// `threads` threads (0: the library's default); `command` is recorded in each
// box's metadata. Throws InputError (field None) naming the file, the line,
// the key and, for a case, the set and speed.
CaseSetPlan planCaseSet(const CaseFile &file, const std::string &outDir, const std::string &command,
                        int threads = 0);

// The case that needs the largest buffer: a run reuses one buffer for every
// box. The plan must hold a case.
const RunParameters &largestBox(const CaseSetPlan &plan);

// The dry run's table: per case its name, hub speed, seed, sigma1, dx, dt,
// period, the y and z span the reader sees, the Nyquist frequency U/(2 dx),
// memory and files; then the files of the first case with their sizes, and
// the totals, with `seconds`, the estimate of the synthesis time below.
std::string describeCaseSet(const CaseSetPlan &plan, double seconds);

// Seconds the set's syntheses take on this machine at the plan's thread
// count, about: a small box of the first case's tensor is synthesised
// (its parameter echo discarded) and the time scaled by each box's points
// and their logarithm, as the transforms' work grows. Writing adds to it.
// Runs the library: a caller that shares it with other threads holds its turn.
double estimatedSeconds(const CaseSetPlan &plan);

} // namespace galevox

#endif
