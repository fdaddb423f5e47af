// The lines a constrained box holds and what was done to the series for them:
// the run places the series (driver/constraints/constraint_lines.hpp), the library
// conditions the box on them, the files record them.
#ifndef GALEVOX_DRIVER_BOX_BOX_CONSTRAINTS_HPP
#define GALEVOX_DRIVER_BOX_BOX_CONSTRAINTS_HPP

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace galevox {

// One point: its place on the delivered grid (buffer and file indices: j is
// the file column, 0 at +Y; k the row, 0 at the bottom) and the fluctuation
// series the box must hold there, one value per x-plane.
struct ConstraintLine {
  std::int64_t yIndex = 0, zIndex = 0;
  double yWeight = 0.0, zWeight = 0.0; // of nodes yIndex + 1 and zIndex + 1, in [0, 1)
  int components = 0;                  // the first `components` of u, v, w
  std::array<std::vector<double>, 3> values;
};

// What was done to the series, for the metadata and the messages.
struct ConstraintRecord {
  std::string file, sha256;
  int points = 0, components = 0;
  std::string meanRemoved = "series";       // each series' own mean over the period used
  std::vector<std::array<double, 3>> means; // per point, per component (m/s)
  double seriesStep = 0.0, boxStep = 0.0;   // s
  std::string resampling = "none";          // "none", or "fourier": band-limited over the period
  std::int64_t samplesUsed = 0;             // of the series, from its first row
  double stretch = 1.0;                     // period / (samplesUsed * seriesStep) when resampled
  double largestResidual = 0.0;             // filled in by the run, m/s
};

} // namespace galevox

#endif
