// One box synthesised in parts, for engines that spread its x-planes over
// processes: the steps behind the part functions of brisolt.h.
#ifndef BRISOLT_BOX_PARTS_HPP
#define BRISOLT_BOX_PARTS_HPP

#include <cstdint>

#include "brisolt/brisolt.h"
#include "kit/box_part.hpp"

namespace brisolt {

// The part of pairs [firstPair, endPair); refuses ranges outside 0..Nx/2 + 1.
detail::BoxPart boxPart(std::int64_t PointsLong, std::int64_t firstPair, std::int64_t endPair);

// The generator at the start of x-plane `plane` of the box's draws.
brisolt_draw_state drawStateAt(const brisolt_box &box, std::int64_t plane);

// `state` at the start of `plane`, advanced to the start of `endPlane`.
brisolt_draw_state skipDraws(const brisolt_box &box, std::int64_t plane, std::int64_t endPlane,
                             const brisolt_draw_state &state);

// Colours the part's planes: three component blocks of planes, then three of
// Nyquist rows.
void colourPart(const brisolt_box &box, const detail::BoxPart &part, const brisolt_draw_state &low,
                const brisolt_draw_state *high, float *planes, float *nyquist);

// The transforms within the part's planes, for the three components.
void transformPartPlanes(const brisolt_box &box, const detail::BoxPart &part, float *planes,
                         float *nyquist);

} // namespace brisolt

#endif
