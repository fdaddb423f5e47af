// A box as a Bladed-style full-field .wnd file with the summary file that
// OpenFAST InflowWind reads beside it (WindType 4, root name <stem>): the
// box's planes as time steps at the hub speed, periodic, u as total velocity
// with a power-law mean profile, each component as 16-bit integers n decoded
// as u = MeanWS + s_u*n, v = -s_v*n (the summary's left-hand-rule line), w =
// s_w*n, with the step s_c = MeanWS*TI_c/1e5 given by the header's turbulence
// intensities (%).
//
// The step of each component is max(sigma, max|stored - reference| / 20) /
// 1000, the reference being the hub speed for u and 0 for v and w: every
// value fits in +-20000 counts, and a turbulent component is resolved in
// steps of sigma/1000.
#ifndef GALEVOX_DRIVER_FORMATS_WND_FILE_HPP
#define GALEVOX_DRIVER_FORMATS_WND_FILE_HPP

#include <array>
#include <string>

#include "driver/box/box_view.hpp"
#include "driver/box/hub.hpp"
#include "driver/box/run_parameters.hpp"
#include "driver/formats/byte_sink.hpp"

namespace galevox {

struct WndInput {
  Hub hub;                 // MeanWS and the frozen-turbulence speed; the grid's centre
  std::string description; // one line, written at the end of the summary file
};

// The header's turbulence intensities (%) as float32, and the steps (m/s per
// count) that InflowWind derives from them.
struct WndEncoding {
  std::array<float, 3> intensities{};
  std::array<double, 3> steps{};
};

// The encoding of the box, checked: every stored value finite, each step at
// most kStepPerSigma of the component's sigma when that is above 0 (throws
// QuantisationError). The checks before synthesis are checkFullFieldInput's.
// `sigmas` are the box's componentSigmas.
WndEncoding wndEncoding(const RunParameters &p, const BoxView &box, const Hub &hub,
                        const std::array<double, 3> &sigmas);

// The bytes of <stem>.wnd with `encoding`. Needs no memory beyond one plane
// of 16-bit values.
void encodeWndFile(ByteSink &file, const RunParameters &p, const BoxView &box,
                   const WndInput &input, const WndEncoding &encoding);

// The summary file <stem>.sum: the lines InflowWind scans for (hub
// height, mean speed, intensities, height offset, periodic, the left-hand
// rule), then the description.
void encodeWndSummary(ByteSink &file, const WndInput &input, const WndEncoding &encoding);

} // namespace galevox

#endif
