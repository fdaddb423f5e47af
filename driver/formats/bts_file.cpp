#include "driver/formats/bts_file.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace galevox {
namespace {

constexpr std::int16_t kPeriodic = 8;
constexpr std::size_t kHeaderBytes = 70;
constexpr std::size_t kDescriptionChars = 200;

// TurbSim's integer encoding of one component, over all points and steps.
struct Encoding {
  StoredRange range;
  float slope = 1.0f, offset = 0.0f;

  // The slope and offset as the header stores them; encoding uses these
  // float32 values so that decoding reproduces each value within half a step.
  explicit Encoding(const StoredRange &stored) : range(stored) {
    const double span = range.high - range.low;
    slope = static_cast<float>(span > 0.0 ? 65535.0 / span : 1.0);
    offset = static_cast<float>(-32768.0 - static_cast<double>(slope) * range.low);
    range.finite = range.finite && std::isfinite(slope) && std::isfinite(offset);
  }

  std::int16_t encode(double value) const {
    const double scaled = static_cast<double>(slope) * value + static_cast<double>(offset);
    return roundedCount(std::clamp(scaled, -32768.0, 32767.0));
  }
};

// Each component's encoding, checked: the step (max - min) / 65535 against
// its sigma; typical boxes have steps near sigma/3000. A component without
// turbulence (e.g. a box of alfaeps 0) keeps its mean profile within half a
// step.
std::array<Encoding, 3> checkedEncodings(const BoxView &box, const std::vector<double> &profile,
                                         const std::array<double, 3> &sigmas) {
  const std::array<StoredRange, 3> ranges = storedRanges(box, profile);
  const std::array<Encoding, 3> encodings = {Encoding(ranges[0]), Encoding(ranges[1]),
                                             Encoding(ranges[2])};
  for (int c = 0; c < 3; ++c) {
    const StoredRange &r = encodings[c].range;
    checkQuantisation(".bts", c, r.low, r.high, r.finite, (r.high - r.low) / 65535.0, sigmas[c]);
  }
  return encodings;
}

// Printable ASCII only, at most 200 characters.
std::string cleanDescription(const std::string &text) {
  std::string clean = text.substr(0, kDescriptionChars);
  for (char &c : clean)
    if (c < 32 || c > 126)
      c = ' ';
  return clean;
}

} // namespace

void encodeBtsFile(ByteSink &file, const RunParameters &p, const BoxView &box,
                   const BtsInput &input, const std::array<double, 3> &sigmas) {
  const std::vector<double> profile = meanProfile(p, input.hub);
  const std::array<Encoding, 3> codes = checkedEncodings(box, profile, sigmas);

  const std::array<float, 3> d = spacing(p);
  const Hub &hub = input.hub;
  const std::string description = cleanDescription(input.description);
  PackedHeader<kHeaderBytes> header;
  header.put(kPeriodic);
  header.put(static_cast<std::int32_t>(p.pointsHigh));
  header.put(static_cast<std::int32_t>(p.pointsWide));
  header.put(std::int32_t{0}); // no tower points
  header.put(static_cast<std::int32_t>(p.pointsLong));
  header.put(d[2]);
  header.put(d[1]);
  header.put(static_cast<float>(static_cast<double>(d[0]) / hub.speed));
  header.put(static_cast<float>(hub.speed));
  header.put(static_cast<float>(hub.height));
  header.put(static_cast<float>(bottomHeight(p, hub.height)));
  for (const Encoding &e : codes) {
    header.put(e.slope);
    header.put(e.offset);
  }
  header.put(static_cast<std::int32_t>(description.size()));

  header.writeTo(file);
  file.write(description.data(), description.size());
  writeStoredPlanes(file, box, profile,
                    [&](int c, double value) { return codes[c].encode(value); });
}

} // namespace galevox
