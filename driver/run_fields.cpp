// One click of "Simulate": the texts are converted in a fixed order (so the
// first bad text named in the message is predictable), then handed to the
// driver.
#include "run_fields.hpp"

#include "brisolt_interface.hpp"
#include "number_text.hpp"
#include "run_errors.hpp"

namespace galevox {
namespace {

long double toExtended(const std::string &text, RunField field) {
  long double value = 0.0L;
  if (!parseFloatText(text, value))
    throw InputError(field, "\"" + text + "\" is an invalid float");
  return value;
}

std::int32_t toInteger(const std::string &text, RunField field) {
  std::int32_t value = 0;
  if (!parseIntegerText(text, value))
    throw InputError(field, "\"" + text + "\" is an invalid integer");
  return value;
}

// The extent is formed in extended precision and rounded to float only once.
float extent(const std::string &spacingText, RunField field, std::int32_t points) {
  return static_cast<float>(toExtended(spacingText, field) * static_cast<long double>(points));
}

} // namespace

RunParameters convertRunFields(const RunFieldTexts &texts) {
  RunParameters p;
  p.alphaEpsilon = static_cast<float>(toExtended(texts.alphaEpsilon, RunField::AlphaEpsilon));
  p.L = static_cast<float>(toExtended(texts.L, RunField::L));
  p.gamma = static_cast<float>(toExtended(texts.gamma, RunField::Gamma));
  p.seed = toInteger(texts.seed, RunField::Seed);
  p.pointsLong = toInteger(texts.pointsX, RunField::PointsX);
  p.pointsWide = toInteger(texts.pointsY, RunField::PointsY);
  p.pointsHigh = toInteger(texts.pointsZ, RunField::PointsZ);
  p.fieldLength = extent(texts.spacingX, RunField::SpacingX, p.pointsLong);
  p.fieldWidth = extent(texts.spacingY, RunField::SpacingY, p.pointsWide);
  p.fieldHeight = extent(texts.spacingZ, RunField::SpacingZ, p.pointsHigh);
  p.spacingTexts = {texts.spacingX, texts.spacingY, texts.spacingZ};
  p.fileNames = {texts.fileU, texts.fileV, texts.fileW};
  p.highFrequencyCompensation = texts.highFrequencyCompensation;
  return p;
}

void simulateFromFields(const RunFieldTexts &texts) {
  const RunParameters p = convertRunFields(texts);
  BrisoltInterface::SetFileName(p.fileNames[0], p.fileNames[1], p.fileNames[2]);
  BrisoltInterface::SetParam1(p.fieldLength, p.fieldWidth, p.fieldHeight);
  BrisoltInterface::SetParam2(p.pointsLong, p.pointsWide, p.pointsHigh);
  BrisoltInterface::SetParam3(p.alphaEpsilon, p.L, p.gamma, p.seed);
  BrisoltInterface::Simulate(texts.highFrequencyCompensation);
}

} // namespace galevox
