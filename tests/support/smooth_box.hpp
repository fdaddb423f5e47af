// A small box with smooth values for the writers of the full-field formats,
// and byte access to the files they write.
#ifndef GALEVOX_TESTS_SMOOTH_BOX_HPP
#define GALEVOX_TESTS_SMOOTH_BOX_HPP

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver/box/box_view.hpp"
#include "test_runs.hpp"

// A box of nx x ny x nz points with spacings 2, 3 and 1.5 and smooth values
// of a few m/s that differ in every component and node.
struct SmoothBox {
  SmoothBox(std::int32_t nx, std::int32_t ny, std::int32_t nz)
      : p(testRun({"u.bin", "v.bin", "w.bin"}, nx, ny, nz, 2.0f)) {
    p.fieldWidth = 3.0f * static_cast<float>(ny);
    p.fieldHeight = 1.5f * static_cast<float>(nz);
    for (int c = 0; c < 3; ++c) {
      values[c].resize(galevox::pointCount(p));
      for (std::size_t n = 0; n < values[c].size(); ++n)
        values[c][n] = static_cast<float>((c + 1) * std::sin(0.7 * static_cast<double>(n) + c));
    }
  }
  galevox::BoxView view() const {
    return galevox::BoxView::ofComponents(p,
                                          {values[0].data(), values[1].data(), values[2].data()});
  }

  galevox::RunParameters p;
  std::array<std::vector<float>, 3> values;
};

inline std::vector<char> fileBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <typename Value> Value at(const std::vector<char> &bytes, std::size_t offset) {
  Value value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

#endif
