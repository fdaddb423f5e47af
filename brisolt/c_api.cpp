// The exported C boundary: every function that brisolt/brisolt.h declares,
// each a thin guarded call into the library.
#include "brisolt/brisolt.h"

#include "build_info.hpp"
#include "c_api_guard.hpp"
#include "kit/nrerror.h"
#include "synthesis/progress.hpp"
#include "synthesis/simulation.hpp"
#include "synthesis/threads.hpp"

extern "C" {
BRISOLT_API int32_t LifeTimeModel = 2; // the rational fit
}

void DoTheSimulationP(int64_t PointsLong, int64_t PointsWide, int64_t PointsHigh,
                      bool ExtraHiFreqVariance, int64_t Seed, float *Data, float FieldLength,
                      float FieldWidth, float FieldHeight, float AlphaEpsilon, float L,
                      float Gamma) {
  brisolt::callGuarded("DoTheSimulationP", [&] {
    brisolt::simulate(PointsLong, PointsWide, PointsHigh, ExtraHiFreqVariance, Seed, Data,
                      FieldLength, FieldWidth, FieldHeight, AlphaEpsilon, L, Gamma);
  });
}

void get_version(char *buf) {
  brisolt::callGuarded("get_version", [&] { brisolt::copyVersionText(buf); });
}

void echo_version(void) {
  brisolt::callGuarded("echo_version", [] { brisolt::printBuildBanner(); });
}

void brisolt_set_progress(brisolt_progress_fn callback, void *user) {
  brisolt::callGuarded("brisolt_set_progress",
                       [&] { brisolt::setProgressCallback(callback, user); });
}

void brisolt_set_threads(int n) {
  brisolt::callGuarded("brisolt_set_threads", [&] { brisolt::detail::setRequestedThreads(n); });
}

int brisolt_max_threads(void) {
  return brisolt::callGuarded("brisolt_max_threads", [] { return brisolt::detail::maxThreads(); });
}

int64_t brisolt_working_bytes(int64_t PointsLong, int64_t PointsWide, int64_t PointsHigh) {
  return brisolt::callGuarded("brisolt_working_bytes", [&] {
    return brisolt::workingBytes(PointsLong, PointsWide, PointsHigh,
                                 brisolt::detail::threadCount());
  });
}

void brisolt_set_fatal_handler(void (*handler)(const char *message, void *user), void *user) {
  brisolt::callGuarded("brisolt_set_fatal_handler", [&] { setFatalErrorHandler(handler, user); });
}
