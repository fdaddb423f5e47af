// What the two 16-bit full-field formats, TurbSim's .bts and the Bladed-style
// .wnd, have in common: the grid is centred on the hub and must lie above the
// ground, u is stored as the total velocity with the power-law mean profile,
// the lateral index ascends in y (file column j holds raw column ny-1-j), and
// every value must fit 16-bit integers with a useful resolution.
#ifndef GALEVOX_DRIVER_FORMATS_FULL_FIELD_HPP
#define GALEVOX_DRIVER_FORMATS_FULL_FIELD_HPP

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "driver/base/run_errors.hpp"
#include "driver/box/box_view.hpp"
#include "driver/box/hub.hpp"
#include "driver/box/run_parameters.hpp"
#include "driver/formats/byte_sink.hpp"

namespace galevox {

// A box whose values 16-bit integers cannot hold with useful resolution.
class QuantisationError : public BoxValueError {
public:
  using BoxValueError::BoxValueError;
};

// The quantisation step may be at most this fraction of a component's sigma:
// a step of sigma/100 adds rounding noise of sigma/350 (step / sqrt 12), far
// below anything a load simulation resolves.
constexpr double kStepPerSigma = 0.01;

// Checks before synthesis that a file of `format` (".bts", ".wnd") can be made
// for this grid and a checked hub: there is one, its speed and height stay
// above 0 as the headers' 32-bit floats, and the grid's bottom row lies above
// the ground. Throws InputError naming the input.
void checkFullFieldInput(const RunParameters &p, const std::optional<Hub> &hub, const char *format);

// Height of the grid's bottom row: the hub is the grid's vertical centre.
double bottomHeight(const RunParameters &p, double hubHeight);

// U(Z) of the power-law profile at every node height, bottom first.
std::vector<double> meanProfile(const RunParameters &p, const Hub &hub);

// The value stored at node k of a row of component c: u with its mean profile.
inline double storedValue(const float *row, std::ptrdiff_t k, int c,
                          const std::vector<double> &profile) {
  return static_cast<double>(row[k]) + (c == 0 ? profile[static_cast<std::size_t>(k)] : 0.0);
}

// std::round (halves away from zero) of a value already clamped to a range of
// 16-bit integers, as an integer: the encoders' loops spent most of their time
// in the library call. The truncation is exact there, and so is what it cut.
inline std::int16_t roundedCount(double clamped) {
  const auto truncated = static_cast<std::int32_t>(clamped);
  const double rest = clamped - static_cast<double>(truncated);
  return static_cast<std::int16_t>(truncated + (rest >= 0.5 ? 1 : 0) - (rest <= -0.5 ? 1 : 0));
}

// The range of one component's stored values over the whole box.
struct StoredRange {
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  bool finite = true;
};
std::array<StoredRange, 3> storedRanges(const BoxView &box, const std::vector<double> &profile);

// Writes one time step per x-plane, each a block of 16-bit values with the
// component fastest, then y ascending (raw column ny-1-j), then z: value
// c + 3*(column + ny*k). encode(c, value) gives a stored value's integer.
template <typename Encode>
void writeStoredPlanes(ByteSink &file, const BoxView &box, const std::vector<double> &profile,
                       Encode encode) {
  const std::ptrdiff_t ny = box.ny(), nz = box.nz();
  std::vector<std::int16_t> plane(static_cast<std::size_t>(3 * ny * nz));
  for (std::ptrdiff_t i = 0; i < box.nx(); ++i) {
    for (int c = 0; c < 3; ++c)
      for (std::ptrdiff_t j = 0; j < ny; ++j) {
        const float *row = box.row(c, i, j);
        const std::ptrdiff_t column = ny - 1 - j;
        for (std::ptrdiff_t k = 0; k < nz; ++k)
          plane[static_cast<std::size_t>(c + 3 * (column + ny * k))] =
              encode(c, storedValue(row, k, c, profile));
      }
    file.write(plane.data(), plane.size() * sizeof(std::int16_t));
  }
}

// A fixed-size little-endian header, packed field by field.
template <std::size_t Bytes> class PackedHeader {
public:
  template <typename Value> void put(Value value) {
    std::memcpy(bytes_.data() + size_, &value, sizeof value);
    size_ += sizeof value;
  }
  void writeTo(ByteSink &file) const { file.write(bytes_.data(), size_); }

private:
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
                "the full-field formats are little-endian and written straight from memory");
  std::array<unsigned char, Bytes> bytes_{};
  std::size_t size_ = 0;
};

// Refuses component c (0 u, 1 v, 2 w) of a `format` file when its values are
// not all finite or its step exceeds kStepPerSigma of sigma (when sigma is
// above 0: a component without turbulence has nothing to blur). `low` and
// `high` are the range of the values stored, for the message. Throws
// QuantisationError.
void checkQuantisation(const char *format, int c, double low, double high, bool finite, double step,
                       double sigma);

} // namespace galevox

#endif
