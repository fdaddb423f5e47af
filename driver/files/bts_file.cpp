#include "driver/files/bts_file.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "driver/base/number_text.hpp"
#include "driver/base/run_errors.hpp"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              ".bts files are little-endian and written straight from memory");

namespace galevox {
namespace {

constexpr const char *kComponentNames[3] = {"u", "v", "w"};
constexpr std::int16_t kPeriodic = 8;
constexpr std::size_t kHeaderBytes = 70;
constexpr std::size_t kDescriptionChars = 200;
// The quantisation step may be at most this fraction of a component's sigma.
constexpr double kStepPerSigma = 0.01;

// Height of the bottom row: the hub is the grid's vertical centre.
double bottomHeight(const RunParameters &p, double hubHeight) {
  return hubHeight - (p.pointsHigh - 1) * static_cast<double>(spacing(p)[2]) / 2.0;
}

// Above 0 and still above 0 and finite as the header's float32.
bool positiveFloat(double value) {
  const float stored = static_cast<float>(value);
  return value > 0.0 && stored > 0.0f && std::isfinite(stored);
}

// U(Z) of the power-law profile at every node height, bottom first.
std::vector<double> meanProfile(const RunParameters &p, const BtsInput &input) {
  const Hub &hub = input.hub;
  const double zBottom = bottomHeight(p, hub.height);
  const double dz = spacing(p)[2];
  std::vector<double> profile(static_cast<std::size_t>(p.pointsHigh));
  for (std::size_t k = 0; k < profile.size(); ++k)
    profile[k] = hub.speed *
                 std::pow((zBottom + static_cast<double>(k) * dz) / hub.height, hub.shearExponent);
  return profile;
}

// The stored value of component c at one node: u gets its mean profile.
double stored(const float *row, std::ptrdiff_t k, int c, const std::vector<double> &profile) {
  return static_cast<double>(row[k]) + (c == 0 ? profile[static_cast<std::size_t>(k)] : 0.0);
}

// TurbSim's integer encoding of one component, over all points and steps.
struct Encoding {
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  bool finite = true;
  float slope = 1.0f, offset = 0.0f;

  // The slope and offset as the header stores them; encoding uses these
  // float32 values so that decoding reproduces each value within half a step.
  void finish() {
    const double range = high - low;
    slope = static_cast<float>(range > 0.0 ? 65535.0 / range : 1.0);
    offset = static_cast<float>(-32768.0 - static_cast<double>(slope) * low);
    finite = finite && std::isfinite(slope) && std::isfinite(offset);
  }

  std::int16_t encode(double value) const {
    const double scaled =
        std::round(static_cast<double>(slope) * value + static_cast<double>(offset));
    return static_cast<std::int16_t>(std::clamp(scaled, -32768.0, 32767.0));
  }
};

// The first pass over the box: each component's range of stored values.
std::array<Encoding, 3> encodings(const BoxView &box, const std::vector<double> &profile) {
  std::array<Encoding, 3> result;
  for (int c = 0; c < 3; ++c) {
    Encoding &e = result[c];
    for (std::ptrdiff_t i = 0; i < box.nx(); ++i)
      for (std::ptrdiff_t j = 0; j < box.ny(); ++j) {
        const float *row = box.row(c, i, j);
        for (std::ptrdiff_t k = 0; k < box.nz(); ++k) {
          const double value = stored(row, k, c, profile);
          e.finite = e.finite && std::isfinite(value);
          e.low = std::min(e.low, value);
          e.high = std::max(e.high, value);
        }
      }
    e.finish();
  }
  return result;
}

// Refuses a component whose 16-bit steps would blur its turbulence: the step
// (max - min) / 65535 must not exceed kStepPerSigma of the fluctuation's sigma.
// A step of sigma/100 adds rounding noise of sigma/350 (step / sqrt 12), far
// below anything a load simulation resolves; typical boxes have steps near
// sigma/3000. A component without turbulence (sigma 0, e.g. a box of alfaeps 0)
// has nothing to blur and passes: its mean profile is held within half a step.
// A range that is not finite cannot be encoded at all.
void checkEncodings(const BoxView &box, const std::array<Encoding, 3> &encodings) {
  for (int c = 0; c < 3; ++c) {
    const Encoding &e = encodings[c];
    if (!e.finite)
      throw BtsRangeError(formatInCLocale(
          "The %s component cannot be stored in a .bts file: its values (with the mean profile "
          "for u) are not all finite, or span %g to %g m/s, beyond what 16-bit values with a "
          "float32 slope and offset hold",
          kComponentNames[c], e.low, e.high));
    const double sigma = componentSigma(box, c);
    const double step = (e.high - e.low) / 65535.0;
    if (sigma > 0.0 && step > kStepPerSigma * sigma)
      throw BtsRangeError(formatInCLocale(
          "The %s component spans %g to %g m/s (with the mean profile for u), so the 16-bit "
          "values of a .bts file would hold it in steps of %g m/s, more than %g of its standard "
          "deviation %g m/s; write the box in another format",
          kComponentNames[c], e.low, e.high, step, kStepPerSigma, sigma));
  }
}

// Printable ASCII only, at most 200 characters.
std::string cleanDescription(const std::string &text) {
  std::string clean = text.substr(0, kDescriptionChars);
  for (char &c : clean)
    if (c < 32 || c > 126)
      c = ' ';
  return clean;
}

class HeaderBytes {
public:
  template <typename Value> void put(Value value) {
    std::memcpy(bytes_.data() + size_, &value, sizeof value);
    size_ += sizeof value;
  }
  const unsigned char *data() const { return bytes_.data(); }
  std::size_t size() const { return size_; }

private:
  std::array<unsigned char, kHeaderBytes> bytes_{};
  std::size_t size_ = 0;
};

} // namespace

void checkBtsInput(const RunParameters &p, const std::optional<Hub> &hub) {
  if (!hub)
    throw InputError(RunField::HubSpeed,
                     {"A .bts file needs ", RunField::HubSpeed, " and ", RunField::HubHeight,
                      ": the time step is dx / hub speed, and the grid is centred on the hub "
                      "height"});
  // The header stores both as 32-bit floats.
  const struct {
    double value;
    RunField field;
    const char *what, *unit;
  } stored[] = {{hub->speed, RunField::HubSpeed, "speed", "m/s"},
                {hub->height, RunField::HubHeight, "height", "m"}};
  for (const auto &s : stored)
    if (!positiveFloat(s.value))
      throw InputError(s.field,
                       formatInCLocale("The hub %s for a .bts file must be a finite number above "
                                       "0 %s as a 32-bit float, not %g",
                                       s.what, s.unit, s.value),
                       shortestText(s.value));
  const double zBottom = bottomHeight(p, hub->height);
  if (!(zBottom > 0.0))
    throw InputError(
        RunField::HubHeight,
        formatInCLocale("The grid reaches below the ground: centred on the hub height %g m, its "
                        "bottom row is at Z = %g m, where the power-law profile of a .bts file is "
                        "not defined; raise the hub height above %g m or make the grid lower",
                        hub->height, zBottom, hub->height - zBottom),
        shortestText(hub->height));
}

void checkBtsResolution(const RunParameters &p, const BoxView &box, const BtsInput &input) {
  checkEncodings(box, encodings(box, meanProfile(p, input)));
}

WrittenFile writeBtsFile(const std::string &path, const std::string &shownName,
                         const RunParameters &p, const BoxView &box, const BtsInput &input) {
  const std::vector<double> profile = meanProfile(p, input);
  const std::array<Encoding, 3> codes = encodings(box, profile);
  checkEncodings(box, codes);

  const std::array<float, 3> d = spacing(p);
  const Hub &hub = input.hub;
  const std::string description = cleanDescription(input.description);
  HeaderBytes header;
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

  OutputFile file(path, shownName);
  file.write(header.data(), header.size());
  file.write(description.data(), description.size());

  // One time step a plane: component fastest, then y ascending, then z.
  const std::ptrdiff_t ny = box.ny(), nz = box.nz();
  std::vector<std::int16_t> plane(static_cast<std::size_t>(3 * ny * nz));
  for (std::ptrdiff_t i = 0; i < box.nx(); ++i) {
    for (int c = 0; c < 3; ++c)
      for (std::ptrdiff_t j = 0; j < ny; ++j) {
        const float *row = box.row(c, i, j);
        const std::ptrdiff_t column = ny - 1 - j;
        for (std::ptrdiff_t k = 0; k < nz; ++k)
          plane[static_cast<std::size_t>(c + 3 * (column + ny * k))] =
              codes[c].encode(stored(row, k, c, profile));
      }
    file.write(plane.data(), plane.size() * sizeof(std::int16_t));
  }
  return file.close();
}

} // namespace galevox
