// Reads the user time-series input of the full-field format (the file its
// "TIMESR" model reads): measured or synthetic series at points of the rotor
// plane, which a constrained box reproduces. Every malformed file is refused
// with the line and column of what is wrong and what is allowed; the values
// meet the rules of driver/files/time_series_rules.hpp.
#ifndef GALEVOX_DRIVER_INPUTS_TIME_SERIES_FILE_HPP
#define GALEVOX_DRIVER_INPUTS_TIME_SERIES_FILE_HPP

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace galevox {

struct TimeSeries {
  std::string name;                          // the file as named, for messages and the metadata
  std::string sha256;                        // of the file's bytes, lower-case hex
  std::int64_t components = 0;               // 1: u; 2: u, v; 3: u, v, w
  std::int64_t referencePoint = 0;           // 1-based
  std::vector<std::array<double, 2>> points; // (Y, Z) in m: InflowWind's lateral and height
  std::vector<double> times;                 // s, one per row, uniformly spaced
  // values[p * components + c][row]: component c of point p, m/s, in InflowWind's
  // axes (u downwind, v towards +Y, w up).
  std::vector<std::vector<double>> values;
  std::vector<std::string> warnings; // a start other than 0, repeated heights

  double step() const { return times.size() > 1 ? times[1] - times[0] : 0.0; }
};

// Parses the file's text; name is used in messages ("<name> line 9 column 2:
// ..."). Throws InputError (RunField::Constraints) for every malformed file.
TimeSeries parseTimeSeries(std::string_view text, const std::string &name);

// Reads and parses the file at path. Throws FileError when it cannot be read
// (a folder: "is a folder, not a file"), InputError for more than 512 MiB.
TimeSeries readTimeSeriesFile(const std::string &path);

} // namespace galevox

#endif
