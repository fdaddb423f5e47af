// The parameters of the next run live in one process-wide value, as the
// setters deliver them; Simulate checks a copy and runs it with a buffer that
// lives only for that call.
#include "driver/run/brisolt_interface.hpp"

#include "driver/base/file_errors.hpp"
#include "driver/run/box_buffer.hpp"
#include "driver/run/run_box.hpp"
#include "driver/run/run_checks.hpp"
#include "driver/run/run_plan.hpp"

namespace BrisoltInterface {
namespace {

galevox::RunParameters &storedState() {
  static galevox::RunParameters parameters;
  return parameters;
}

} // namespace

void SetFileName(const std::string &Set_FileName_U, const std::string &Set_FileName_V,
                 const std::string &Set_FileName_W) {
  storedState().fileNames = {Set_FileName_U, Set_FileName_V, Set_FileName_W};
}

void SetParam1(float SetFieldLength, float SetFieldWidth, float SetFieldHeight) {
  galevox::RunParameters &state = storedState();
  state.fieldLength = SetFieldLength;
  state.fieldWidth = SetFieldWidth;
  state.fieldHeight = SetFieldHeight;
}

void SetParam2(std::int32_t SetPointsLong, std::int32_t SetPointsWide, std::int32_t SetPointsHigh) {
  galevox::RunParameters &state = storedState();
  state.pointsLong = SetPointsLong;
  state.pointsWide = SetPointsWide;
  state.pointsHigh = SetPointsHigh;
  if (!CheckPower(SetPointsLong) || !CheckPower(SetPointsWide) || !CheckPower(SetPointsHigh))
    galevox::writeStandardOutput(
        "*** ERROR *** turbulence box dimension should follow 2^n, where n is a integer.\n");
}

void SetParam3(const float &SetAlphaEpsilon, const float &SetL, const float &SetGamma,
               const std::int32_t &SetSeed) {
  galevox::RunParameters &state = storedState();
  state.alphaEpsilon = SetAlphaEpsilon;
  state.L = SetL;
  state.gamma = SetGamma;
  state.seed = SetSeed;
}

bool CheckPower(std::int32_t Chk) {
  return galevox::isPowerOfTwo(Chk);
}

void Simulate(bool ExtraHiFreqVariance) {
  // A copy, so the run keeps its values whatever happens to the stored state.
  galevox::RunParameters p = storedState();
  p.highFrequencyCompensation = ExtraHiFreqVariance;
  const galevox::BoxRequest request = galevox::windowRequest();
  galevox::checkPlannedBox(p, request);
  const galevox::BoxBuffer buffer = galevox::allocateBoxBuffer(p);
  galevox::runBox(p, buffer.data.get(), request);
}

const galevox::RunParameters &StoredParameters() {
  return storedState();
}

} // namespace BrisoltInterface
