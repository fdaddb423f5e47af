// A part runs the very steps of the whole synthesis on its own planes: the
// same draws (from a recorded generator state), the same colouring and the
// same transform passes, so the assembled box is DoTheSimulationP's bit for bit.
#include "synthesis/box_parts.hpp"

#include <cstring>

#include "draws/draws.hpp"
#include "grid/grid_counts.hpp"
#include "kit/random_state.hpp"
#include "runtime/threads.hpp"
#include "synthesis/amplitude_fill.hpp"
#include "synthesis/box_arguments.hpp"
#include "synthesis/simulation.hpp"
#include "transform/fast_transform.hpp"

namespace brisolt {

namespace {

// The two conversions below copy raw bytes, so the sizes must match. Equal sizes do not prove
// equal member order: a change to either struct has to keep both layouts in step.
static_assert(sizeof(brisolt_draw_state) == sizeof(detail::Ran1State) &&
                  sizeof(long) == sizeof(int64_t),
              "a draw state holds ran1's state word and table");

detail::Ran1State ran1State(const brisolt_draw_state &state) {
  detail::Ran1State s;
  // Copying the bytes, rather than casting the pointer, respects the aliasing rules between the
  // two unrelated types.
  std::memcpy(&s, &state, sizeof s);
  return s;
}

brisolt_draw_state drawState(const detail::Ran1State &s) {
  brisolt_draw_state state;
  std::memcpy(&state, &s, sizeof state);
  return state;
}

void checkBox(const char *function, const brisolt_box &box) {
  checkBoxArguments(function, kBoxMemberNames, box.points_long, box.points_wide, box.points_high,
                    box.field_length, box.field_width, box.field_height, box.alpha_epsilon, box.L,
                    box.gamma);
}

// Pairs [firstPair, endPair) of an axis of n1 planes, n1 already accepted.
detail::BoxPart pairs(const char *function, const char *countName, std::int64_t n1,
                      std::int64_t firstPair, std::int64_t endPair) {
  // With n1 = 8 the bound is 5, so pairs 0 to 4 exist; firstPair == endPair is accepted and gives
  // an empty part. Negative values are refused here, before the casts to size_t could turn them
  // into huge ones.
  if (firstPair < 0 || endPair < firstPair || endPair > n1 / 2 + 1)
    refuseCall(function, "the pairs must satisfy 0 <= first_pair <= end_pair <= %s/2 + 1",
               countName);
  return detail::BoxPart::ofPairs((std::size_t)n1, (std::size_t)firstPair, (std::size_t)endPair);
}

void checkBuffers(const char *function, const detail::BoxPart &part, const float *planes,
                  const float *nyquist) {
  // An empty part touches no floats, so null buffers are accepted for it.
  if (part.planes() > 0 && (planes == nullptr || nyquist == nullptr))
    refuseCall(function, "planes and nyquist must not be null");
}

// The lateral counts are doubled and the long one is not, exactly as in colourPart. The two must
// agree, because skipping has to pass over the same deviates that colouring draws; otherwise a
// recorded state would no longer belong to its plane.
detail::WaveGrid waveGrid(const brisolt_box &box) {
  return {box.points_long, 2 * box.points_wide, 2 * box.points_high,
          boxGeometry(box.field_length, box.field_width, box.field_height, box.L).Lmax};
}

// The draws from the start of `plane` to the start of `endPlane`, both checked.
brisolt_draw_state advance(const brisolt_box &box, std::int64_t plane, std::int64_t endPlane,
                           const brisolt_draw_state &state) {
  // An empty part is enough here, since the source serves only to move its generator forward and
  // no deviates are stored.
  const detail::BoxPart none = detail::BoxPart::ofPairs((std::size_t)box.points_long, 0, 0);
  detail::DeviateSource source(none, {ran1State(state), nullptr});
  // skip counts planes from 1 while callers count from 0: going from plane 0 to plane 3 passes 1
  // and 4, which covers planes 0, 1 and 2.
  source.skip(waveGrid(box), plane + 1, endPlane + 1);
  return drawState(source.state());
}

} // namespace

detail::BoxPart boxPart(const char *function, std::int64_t PointsLong, std::int64_t firstPair,
                        std::int64_t endPair) {
  // The count must be accepted first, because pairs derives its upper bound from it.
  checkCount(function, "PointsLong", PointsLong, kMaxPointsLong);
  return pairs(function, "PointsLong", PointsLong, firstPair, endPair);
}

brisolt_draw_state drawStateAt(const char *function, const brisolt_box &box, std::int64_t plane) {
  checkBox(function, box);
  // plane == points_long is allowed and gives the state after the last plane's draws.
  if (plane < 0 || plane > box.points_long)
    refuseCall(function, "the plane must satisfy 0 <= plane <= %s", kBoxMemberNames.pointsLong);
  // Only the seed's state word is set and the rest is zeroed, so the state starts from the seed
  // alone.
  const detail::Ran1State start{seedState(box.seed), 0, {}};
  return advance(box, 0, plane, drawState(start));
}

// The state must be the one that belongs to the start of `plane`; this cannot be checked, and a
// state from another plane yields different draws without any message. Steps chain: skipping from
// 0 to 2 and then from 2 to 5 ends where a single skip from 0 to 5 does.
brisolt_draw_state skipDraws(const char *function, const brisolt_box &box, std::int64_t plane,
                             std::int64_t endPlane, const brisolt_draw_state &state) {
  checkBox(function, box);
  if (plane < 0 || endPlane < plane || endPlane > box.points_long)
    refuseCall(function, "the planes must satisfy 0 <= plane <= end_plane <= %s",
               kBoxMemberNames.pointsLong);
  return advance(box, plane, endPlane, state);
}

void colourPart(const char *function, const brisolt_box &box, std::int64_t firstPair,
                std::int64_t endPair, const brisolt_draw_state &low, const brisolt_draw_state *high,
                float *planes, float *nyquist, detail::LineConditioning *conditioning) {
  checkBox(function, box);
  const detail::BoxPart part =
      pairs(function, kBoxMemberNames.pointsLong, box.points_long, firstPair, endPair);
  checkBuffers(function, part, planes, nyquist);
  const long N1 = box.points_long, N2 = 2 * box.points_wide, N3 = 2 * box.points_high;
  // Blocks are sized by the part's own planes, not by N1. With 32 points wide and high, N2 = N3 =
  // 64, so a plane takes 4096 floats and a row 128; for 4 planes the components start at 0, 16384
  // and 32768 in planes, and at 0, 512 and 1024 in nyquist. The caller must supply three full
  // blocks of each, as the lengths are not checked.
  const long planeFloats = N2 * N3, rowFloats = 2 * N2, count = (long)part.planes();
  float *const field[3] = {planes, planes + count * planeFloats, planes + 2 * count * planeFloats};
  float *const rows[3] = {nyquist, nyquist + count * rowFloats, nyquist + 2 * count * rowFloats};
  const BoxGeometry g = boxGeometry(box.field_length, box.field_width, box.field_height, box.L);
  // A named copy keeps the converted state alive while run() uses the pointer to it; when `high`
  // is null the copy is unused and null is passed on.
  const detail::Ran1State highState = high ? ran1State(*high) : detail::Ran1State{};
  detail::HalfSpectrumFill(field, rows, N1, N2, N3, g.Lmax, box.alpha_epsilon, box.L, box.gamma,
                           g.LimNormK, box.extra_hi_freq_variance, part,
                           {ran1State(low), high ? &highState : nullptr}, conditioning)
      .run();
}

// Works in place on buffers laid out as colourPart leaves them, so it needs the same box and the
// same pair range as that call.
void transformPartPlanes(const char *function, const brisolt_box &box, std::int64_t firstPair,
                         std::int64_t endPair, float *planes, float *nyquist) {
  checkBox(function, box);
  const detail::BoxPart part =
      pairs(function, kBoxMemberNames.pointsLong, box.points_long, firstPair, endPair);
  checkBuffers(function, part, planes, nyquist);
  const std::size_t N1 = box.points_long, N2 = 2 * box.points_wide, N3 = 2 * box.points_high;
  const std::size_t count = part.planes();
  // The offsets repeat colourPart's block layout: component c starts c * count planes, and as many
  // Nyquist rows, into its buffer.
  for (int c = 0; c < 3; c++)
    detail::inverseRealFft3dPlanes(planes + c * count * N2 * N3, nyquist + c * count * 2 * N2, N1,
                                   N2, N3, part, detail::threadCount());
}

} // namespace brisolt
