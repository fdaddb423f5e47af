#include "driver/formats/wnd_file.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "driver/base/name_text.hpp"
#include "driver/base/number_text.hpp"
#include "driver/formats/full_field.hpp"

namespace galevox {
namespace {

constexpr std::size_t kHeaderBytes = 104;
// Steps are at least 1/20000 of the largest deviation, so |n| <= 20000.
constexpr double kCountsPerDeviation = 20000.0;
constexpr double kCountsPerSigma = 1000.0;

float meanSpeed(const Hub &hub) {
  return static_cast<float>(hub.speed);
}

// What the stored value is counted from: the hub speed for u, 0 for v, w.
double reference(int c, const Hub &hub) {
  return c == 0 ? static_cast<double>(meanSpeed(hub)) : 0.0;
}

} // namespace

WndEncoding wndEncoding(const RunParameters &p, const BoxView &box, const Hub &hub,
                        const std::array<double, 3> &sigmas) {
  const std::vector<double> profile = meanProfile(p, hub);
  const std::array<StoredRange, 3> ranges = storedRanges(box, profile);
  const double speed = meanSpeed(hub);
  WndEncoding encoding;
  for (int c = 0; c < 3; ++c) {
    const StoredRange &r = ranges[c];
    const double sigma = sigmas[c];
    const double deviation =
        std::max(std::fabs(r.high - reference(c, hub)), std::fabs(r.low - reference(c, hub)));
    const double wanted = std::max(sigma / kCountsPerSigma, deviation / kCountsPerDeviation);
    // A component without any value but its reference is all zeros; any
    // intensity above 0 decodes it.
    const double intensity = wanted > 0.0 ? wanted * 1e5 / speed : 1.0;
    encoding.intensities[c] = static_cast<float>(intensity);
    // The step as the reader derives it from the stored float intensity.
    encoding.steps[c] = speed * static_cast<double>(encoding.intensities[c]) / 1e5;
    const bool finite = r.finite && std::isfinite(encoding.intensities[c]) &&
                        encoding.intensities[c] > 0.0f && std::isfinite(encoding.steps[c]);
    checkQuantisation(".wnd", c, r.low, r.high, finite, encoding.steps[c], sigma);
  }
  return encoding;
}

void encodeWndFile(ByteSink &file, const RunParameters &p, const BoxView &box,
                   const WndInput &input, const WndEncoding &encoding) {
  const std::array<float, 3> d = spacing(p);
  const Hub &hub = input.hub;
  PackedHeader<kHeaderBytes> header;
  header.put(std::int16_t{-99}); // the format with the 104-byte header
  header.put(std::int16_t{4});
  header.put(std::int32_t{3});                // components
  header.put(0.0f);                           // latitude, unused
  header.put(0.0f);                           // roughness length, unused
  header.put(static_cast<float>(hub.height)); // the grid's centre
  for (const float intensity : encoding.intensities)
    header.put(intensity);
  header.put(d[2]);
  header.put(d[1]);
  header.put(d[0]);
  header.put(static_cast<std::int32_t>(p.pointsLong / 2)); // 2*NStepsHalf steps are read
  header.put(meanSpeed(hub));
  for (int unused = 0; unused < 4; ++unused)
    header.put(0.0f); // length scales, which the readers skip
  header.put(static_cast<std::int32_t>(p.seed));
  header.put(static_cast<std::int32_t>(p.pointsHigh));
  header.put(static_cast<std::int32_t>(p.pointsWide));
  for (int unused = 0; unused < 6; ++unused)
    header.put(std::int32_t{0});

  header.writeTo(file);
  // v with its sign changed: the summary's left-hand-rule line turns it back.
  const std::array<double, 3> sign = {1.0, -1.0, 1.0};
  writeStoredPlanes(file, box, meanProfile(p, hub), [&](int c, double value) {
    const double counts = sign[c] * (value - reference(c, hub)) / encoding.steps[c];
    return roundedCount(std::clamp(counts, -32767.0, 32767.0));
  });
}

void encodeWndSummary(ByteSink &file, const WndInput &input, const WndEncoding &encoding) {
  // The reader scans lines for words: nothing before the hub-height line may
  // name a hub height, and the scan ends at the left-hand-rule line, so the
  // free description goes after it.
  file.writeLine("Galevox summary of the full-field file beside it, for InflowWind (WindType 4)");
  file.writeLine("F        Clockwise rotation looking downwind: no, the columns ascend in Y");
  file.writeLine(shortestText(input.hub.height) + "      Hub height of the grid's centre (m)");
  file.writeLine("UBar = " + shortestText(static_cast<double>(meanSpeed(input.hub))));
  const char *components[3] = {"u", "v", "w"};
  for (int c = 0; c < 3; ++c)
    file.writeLine(formatInCLocale("TI(%s) = %.9g %%", components[c],
                                   static_cast<double>(encoding.intensities[c])));
  file.writeLine("Height offset = 0");
  file.writeLine("PERIODIC: the field repeats in time with the period nx*dx/UBar");
  file.writeLine("BLADED LEFT-HAND RULE: v is stored with its sign changed");
  file.writeLine(singleLine(input.description));
}

} // namespace galevox
