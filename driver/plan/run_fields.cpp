// The window's texts are converted in a fixed order, so that the first bad
// text named in the message is predictable.
#include "driver/plan/run_fields.hpp"

#include "driver/plan/run_checks.hpp"

namespace galevox {
namespace {

constexpr RunField kPointFields[3] = {RunField::PointsX, RunField::PointsY, RunField::PointsZ};
constexpr RunField kSpacingFields[3] = {RunField::SpacingX, RunField::SpacingY, RunField::SpacingZ};

// The extent is formed in extended precision and rounded to float only once.
float extent(const NumberInput &spacing, RunField field, std::int32_t points) {
  return static_cast<float>(spacing.extended(field) * static_cast<long double>(points));
}

} // namespace

RunFields::RunFields(const RunFieldTexts &t)
    : points{t.pointsX, t.pointsY, t.pointsZ}, spacings{t.spacingX, t.spacingY, t.spacingZ},
      alphaEpsilon(t.alphaEpsilon), L(t.L), gamma(t.gamma),
      seed(t.seed), fileNames{t.fileU, t.fileV, t.fileW},
      highFrequencyCompensation(t.highFrequencyCompensation) {}

RunParameters convertRunFields(const RunFields &fields) {
  RunParameters p;
  const long double alphaEpsilon = fields.alphaEpsilon.extended(RunField::AlphaEpsilon);
  p.alphaEpsilon = static_cast<float>(alphaEpsilon);
  // A level too small for a float would silently become the zero box.
  if (alphaEpsilon != 0.0L && p.alphaEpsilon == 0.0f)
    throw alphaEpsilonRefusal(fields.alphaEpsilon.text());
  p.L = static_cast<float>(fields.L.extended(RunField::L));
  p.gamma = static_cast<float>(fields.gamma.extended(RunField::Gamma));
  p.seed = fields.seed.integer(RunField::Seed);
  std::int32_t *const points[3] = {&p.pointsLong, &p.pointsWide, &p.pointsHigh};
  for (int axis = 0; axis < 3; ++axis)
    *points[axis] = fields.points[axis].integer(kPointFields[axis]);
  float *const extents[3] = {&p.fieldLength, &p.fieldWidth, &p.fieldHeight};
  for (int axis = 0; axis < 3; ++axis)
    *extents[axis] = extent(fields.spacings[axis], kSpacingFields[axis], *points[axis]);
  p.fileNames = fields.fileNames;
  p.highFrequencyCompensation = fields.highFrequencyCompensation;
  return p;
}

} // namespace galevox
