// The driver keeps the parameters of the next run in process-wide state, as
// the setters deliver them, and runs one box per Simulate call with a buffer
// that lives only for that call.
#include "brisolt_interface.hpp"

#include <brisolt/brisolt.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <new>

#include "box_files.hpp"
#include "memory_report.hpp"
#include "number_text.hpp"
#include "run_checks.hpp"
#include "run_errors.hpp"

namespace BrisoltInterface {
namespace {

galevox::RunParameters &storedState() {
  static galevox::RunParameters parameters;
  return parameters;
}

// Prints the memory report, then ends the run: without a buffer neither the
// library nor the writers may run.
[[noreturn]] void refuseBuffer(const galevox::RunParameters &p, double bufferBytes,
                               const std::string &reason) {
  galevox::writeStandardOutput(galevox::memoryReport(p.pointsLong, p.pointsWide, p.pointsHigh,
                                                     bufferBytes, galevox::currentHeapFigures()));
  throw galevox::MemoryError(reason);
}

std::string gridText(const galevox::RunParameters &p) {
  return galevox::formatInCLocale("%d x %d x %d", static_cast<int>(p.pointsLong),
                                  static_cast<int>(p.pointsWide), static_cast<int>(p.pointsHigh));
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
  return Chk > 0 && (Chk & (Chk - 1)) == 0;
}

std::unique_ptr<float[]> allocateBoxBuffer(const galevox::RunParameters &p) {
  const std::optional<std::int64_t> floats =
      galevox::boxBufferFloats(p.pointsLong, p.pointsWide, p.pointsHigh);
  if (!floats) {
    const long double bytes = 48.0L * p.pointsLong * p.pointsWide * p.pointsHigh;
    refuseBuffer(p, static_cast<double>(bytes),
                 "A box of " + gridText(p) +
                     " points needs more memory than can be addressed; choose fewer points");
  }
  // No zero-fill: the library writes every element.
  std::unique_ptr<float[]> data(new (std::nothrow) float[static_cast<std::size_t>(*floats)]);
  if (!data) {
    const double bytes = 4.0 * static_cast<double>(*floats);
    refuseBuffer(p, bytes,
                 galevox::formatInCLocale("Could not allocate %.0f KiB for a box of %s points; "
                                          "choose fewer points or free memory",
                                          std::ceil(bytes / 1024.0), gridText(p).c_str()));
  }
  return data;
}

void Simulate(bool ExtraHiFreqVariance) {
  // A copy, so the run keeps its values whatever happens to the stored state.
  const galevox::RunParameters p = storedState();
  galevox::checkRunParameters(p);
  const std::unique_ptr<float[]> data = allocateBoxBuffer(p);
  simulateInto(p, ExtraHiFreqVariance, data.get());
}

const galevox::RunParameters &StoredParameters() {
  return storedState();
}

void simulateInto(const galevox::RunParameters &p, bool ExtraHiFreqVariance, float *buffer) {
  // Lines written so far go out before the library's echo, in order.
  galevox::writeStandardOutput(std::string());
  DoTheSimulationP(p.pointsLong, p.pointsWide, p.pointsHigh, ExtraHiFreqVariance, p.seed, buffer,
                   p.fieldLength, p.fieldWidth, p.fieldHeight, p.alphaEpsilon, p.L, p.gamma);
  galevox::writeStandardOutput(std::string()); // the library's echo, before the files
  galevox::writeBoxFiles(p, buffer);
}

} // namespace BrisoltInterface
