// What every user time series must be, read from a file or built in memory
// (Python's TimeSeries): the file reader applies each rule at the line and
// column it reads, checkTimeSeries applies them all to a series built
// elsewhere and names the field. A rule returns what is wrong and what is
// allowed, or "" when the entry is good; `shown` is the entry as its source
// gives it (the file's text, or the number).
#ifndef GALEVOX_DRIVER_INPUTS_TIME_SERIES_RULES_HPP
#define GALEVOX_DRIVER_INPUTS_TIME_SERIES_RULES_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/inputs/time_series_file.hpp"

namespace galevox {

// The fastest a series value may be, m/s, either way: beyond any wind, and
// far inside what the constrained synthesis carries in float.
constexpr double kFastestSeriesSpeed = 1000.0;

// The header counts; `key` is the source's name for the entry ("nComp").
std::string componentsFault(std::int64_t components, const std::string &key);
std::string pointCountFault(std::int64_t points, const std::string &key);
std::string referencePointFault(std::int64_t reference, std::int64_t points,
                                const std::string &key);

// A coordinate of a point or a time: a finite number.
std::string coordinateFault(double value, std::string_view shown, const std::string &what);

// The point at (y, z) after the points `before`: above the ground, not where
// another point is, not below its predecessor.
std::string pointFault(const std::vector<std::array<double, 2>> &before, double y, double z);

// The time of the row after `before`: later than the previous row's, by the
// step of the first two rows.
std::string timeFault(const std::vector<double> &before, double t);

// A velocity: finite and within kFastestSeriesSpeed.
std::string speedFault(double value, std::string_view shown);

// The number of rows: at least 2.
std::string rowCountFault(std::size_t rows);

// Every rule above, applied to a series built in memory, and its shape
// (components x points series of one length). Throws InputError
// (RunField::Constraints) naming the field: components, points,
// reference point, time, values.
void checkTimeSeries(const TimeSeries &series);

} // namespace galevox

#endif
