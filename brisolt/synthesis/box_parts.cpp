// A part runs the very steps of the whole synthesis on its own planes: the
// same draws (from a recorded generator state), the same colouring and the
// same transform passes, so the assembled box is DoTheSimulationP's bit for bit.
#include "synthesis/box_parts.hpp"

#include <cstdio>
#include <cstring>

#include "kit/nrerror.h"
#include "kit/random_state.hpp"
#include "synthesis/amplitude_fill.hpp"
#include "synthesis/draws.hpp"
#include "synthesis/simulation.hpp"
#include "synthesis/threads.hpp"
#include "transform/fast_transform.hpp"

namespace brisolt {

namespace {

static_assert(sizeof(brisolt_draw_state) == sizeof(detail::Ran1State) &&
                  sizeof(long) == sizeof(int64_t),
              "a draw state holds ran1's state word and table");

detail::Ran1State ran1State(const brisolt_draw_state &state) {
  detail::Ran1State s;
  std::memcpy(&s, &state, sizeof s);
  return s;
}

brisolt_draw_state drawState(const detail::Ran1State &s) {
  brisolt_draw_state state;
  std::memcpy(&state, &s, sizeof state);
  return state;
}

// The box's arguments as DoTheSimulationP checks them; the part's buffers are
// checked by their users.
void checkBox(const brisolt_box &box) {
  checkArguments(box.points_long, box.points_wide, box.points_high, &box.field_length,
                 box.field_length, box.field_width, box.field_height, box.alpha_epsilon, box.L,
                 box.gamma);
}

void checkBuffers(const char *function, const detail::BoxPart &part, const float *planes,
                  const float *nyquist) {
  if (part.planes() > 0 && (planes == nullptr || nyquist == nullptr)) {
    char message[120];
    std::snprintf(message, sizeof message, "%s: planes and nyquist must not be null", function);
    fatalError(BRISOLT_FAILURE_ARGUMENT, message);
  }
}

detail::WaveGrid waveGrid(const brisolt_box &box) {
  return {box.points_long, 2 * box.points_wide, 2 * box.points_high,
          boxGeometry(box.field_length, box.field_width, box.field_height, box.L).Lmax};
}

} // namespace

detail::BoxPart boxPart(std::int64_t PointsLong, std::int64_t firstPair, std::int64_t endPair) {
  if (PointsLong < 1 || firstPair < 0 || endPair < firstPair || endPair > PointsLong / 2 + 1)
    fatalError(BRISOLT_FAILURE_ARGUMENT,
               "brisolt part: the pairs must satisfy 0 <= first_pair <= end_pair <= "
               "PointsLong/2 + 1");
  return detail::BoxPart::ofPairs((std::size_t)PointsLong, (std::size_t)firstPair,
                                  (std::size_t)endPair);
}

brisolt_draw_state drawStateAt(const brisolt_box &box, std::int64_t plane) {
  const detail::Ran1State start{seedState(box.seed), 0, {}};
  return skipDraws(box, 0, plane, drawState(start));
}

brisolt_draw_state skipDraws(const brisolt_box &box, std::int64_t plane, std::int64_t endPlane,
                             const brisolt_draw_state &state) {
  checkBox(box);
  if (plane < 0 || endPlane < plane || endPlane > box.points_long)
    fatalError(BRISOLT_FAILURE_ARGUMENT,
               "brisolt draw state: the planes must satisfy 0 <= plane <= end_plane <= PointsLong");
  const detail::BoxPart none = detail::BoxPart::ofPairs((std::size_t)box.points_long, 0, 0);
  detail::DeviateSource source(none, {ran1State(state), nullptr});
  source.skip(waveGrid(box), plane + 1, endPlane + 1);
  return drawState(source.state());
}

void colourPart(const brisolt_box &box, const detail::BoxPart &part, const brisolt_draw_state &low,
                const brisolt_draw_state *high, float *planes, float *nyquist) {
  checkBox(box);
  checkBuffers("brisolt_part_colour", part, planes, nyquist);
  const long N1 = box.points_long, N2 = 2 * box.points_wide, N3 = 2 * box.points_high;
  const long planeFloats = N2 * N3, rowFloats = 2 * N2, count = (long)part.planes();
  float *const field[3] = {planes, planes + count * planeFloats, planes + 2 * count * planeFloats};
  float *const rows[3] = {nyquist, nyquist + count * rowFloats, nyquist + 2 * count * rowFloats};
  const BoxGeometry g = boxGeometry(box.field_length, box.field_width, box.field_height, box.L);
  const detail::Ran1State highState = high ? ran1State(*high) : detail::Ran1State{};
  detail::HalfSpectrumFill(field, rows, N1, N2, N3, g.Lmax, box.alpha_epsilon, box.L, box.gamma,
                           g.LimNormK, box.extra_hi_freq_variance, part,
                           {ran1State(low), high ? &highState : nullptr})
      .run();
}

void transformPartPlanes(const brisolt_box &box, const detail::BoxPart &part, float *planes,
                         float *nyquist) {
  checkBox(box);
  checkBuffers("brisolt_part_transform_planes", part, planes, nyquist);
  const std::size_t N1 = box.points_long, N2 = 2 * box.points_wide, N3 = 2 * box.points_high;
  const std::size_t count = part.planes();
  for (int c = 0; c < 3; c++)
    detail::inverseRealFft3dPlanes(planes + c * count * N2 * N3, nyquist + c * count * 2 * N2, N1,
                                   N2, N3, part, detail::threadCount());
}

} // namespace brisolt
