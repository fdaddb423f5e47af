#include "driver/files/time_series_file.hpp"

#include "driver/base/run_errors.hpp"

namespace galevox {

TimeSeries parseTimeSeries(std::string_view, const std::string &name) {
  throw InputError(RunField::Constraints, name + ": time series are not read yet");
}

TimeSeries readTimeSeriesFile(const std::string &path) {
  return parseTimeSeries({}, path);
}

} // namespace galevox
