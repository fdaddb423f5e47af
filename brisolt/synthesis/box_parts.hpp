// One box synthesised in parts, for engines that spread its x-planes over
// processes: the steps behind the part functions of brisolt.h.
#ifndef BRISOLT_BOX_PARTS_HPP
#define BRISOLT_BOX_PARTS_HPP

#include <cstdint>

#include "brisolt/brisolt.h"
#include "grid/box_part.hpp"

namespace brisolt::detail {
class LineConditioning;
}

namespace brisolt {

// Each of these first refuses, as DoTheSimulationP does, what the synthesis
// cannot work with; `function` is the name of the call, for the messages.

// The part of pairs [firstPair, endPair) of an x axis of PointsLong planes.
detail::BoxPart boxPart(const char *function, std::int64_t PointsLong, std::int64_t firstPair,
                        std::int64_t endPair);

// The generator at the start of x-plane `plane` of the box's draws.
brisolt_draw_state drawStateAt(const char *function, const brisolt_box &box, std::int64_t plane);

// `state` at the start of `plane`, advanced to the start of `endPlane`.
brisolt_draw_state skipDraws(const char *function, const brisolt_box &box, std::int64_t plane,
                             std::int64_t endPlane, const brisolt_draw_state &state);

// Colours the planes of the part [firstPair, endPair): three component blocks
// of planes, then three of Nyquist rows; with `conditioning`, conditioned on
// its lines.
void colourPart(const char *function, const brisolt_box &box, std::int64_t firstPair,
                std::int64_t endPair, const brisolt_draw_state &low, const brisolt_draw_state *high,
                float *planes, float *nyquist, detail::LineConditioning *conditioning = nullptr);

// The transforms within the part's planes, for the three components.
void transformPartPlanes(const char *function, const brisolt_box &box, std::int64_t firstPair,
                         std::int64_t endPair, float *planes, float *nyquist);

} // namespace brisolt

#endif
