// The exported C boundary: every function that brisolt/brisolt.h declares,
// each a thin guarded call into the library.
#include "brisolt/brisolt.h"

#include "build_info.hpp"
#include "c_api_guard.hpp"
#include "grid/grid_counts.hpp"
#include "kit/nrerror.h"
#include "reporting/echo.hpp"
#include "reporting/progress.hpp"
#include "runtime/threads.hpp"
#include "synthesis/box_arguments.hpp"
#include "synthesis/box_parts.hpp"
#include "synthesis/conditioning.hpp"
#include "synthesis/simulation.hpp"
#include "transform/fast_transform.hpp"

extern "C" {
// The initialiser makes this a definition even in an extern "C" block, so the variable lives here
// under its unmangled C name and callers can assign to it directly.
BRISOLT_API int32_t LifeTimeModel = 2; // the rational fit
}

// Unlike brisolt_simulate_box, this passes the arguments on without testing them first and leaves
// the last two parameters of simulate at their defaults.
void DoTheSimulationP(int64_t PointsLong, int64_t PointsWide, int64_t PointsHigh,
                      bool ExtraHiFreqVariance, int64_t Seed, float *Data, float FieldLength,
                      float FieldWidth, float FieldHeight, float AlphaEpsilon, float L,
                      float Gamma) {
  // Capturing by reference is sound here and below because callGuarded runs the body before it
  // returns, while the parameters still exist.
  brisolt::callGuarded("DoTheSimulationP", [&] {
    brisolt::simulate(PointsLong, PointsWide, PointsHigh, ExtraHiFreqVariance, Seed, Data,
                      FieldLength, FieldWidth, FieldHeight, AlphaEpsilon, L, Gamma);
  });
}

void brisolt_simulate_box(const brisolt_box *box, float *Data) {
  brisolt::callGuarded("brisolt_simulate_box", [&] {
    const char *function = "brisolt_simulate_box";
    // This must come first, as the argument check and the simulation both read through box without
    // another test.
    if (box == nullptr || Data == nullptr)
      brisolt::refuseCall(function, "box and Data must not be null");
    // The member names go along so that a refusal can speak of the struct's members; the check
    // runs before any of the synthesis starts.
    brisolt::checkBoxArguments(function, brisolt::kBoxMemberNames, box->points_long,
                               box->points_wide, box->points_high, box->field_length,
                               box->field_width, box->field_height, box->alpha_epsilon, box->L,
                               box->gamma);
    // The nullptr is spelled out only to reach the parameter after it, which selects the quarter
    // form of the transform output.
    brisolt::simulate(box->points_long, box->points_wide, box->points_high,
                      box->extra_hi_freq_variance, box->seed, Data, box->field_length,
                      box->field_width, box->field_height, box->alpha_epsilon, box->L, box->gamma,
                      nullptr, brisolt::detail::TransformOutput::quarter);
  });
}

// No length is passed in, so the caller's buffer must hold at least the fixed 255 bytes that
// copyVersionText writes.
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

// Hands back callback and user together, so that a caller can install its own pair for a while and
// then restore this one through brisolt_set_progress.
void brisolt_get_progress(brisolt_progress_fn *callback, void **user) {
  brisolt::callGuarded("brisolt_get_progress",
                       [&] { brisolt::currentProgressCallback(callback, user); });
}

void brisolt_set_echo(brisolt_echo_fn handler, void *user) {
  brisolt::callGuarded("brisolt_set_echo", [&] { brisolt::setEchoHandler(handler, user); });
}

void brisolt_set_threads(int n) {
  brisolt::callGuarded("brisolt_set_threads", [&] { brisolt::detail::setRequestedThreads(n); });
}

// callGuarded has the return type of its body, so the number passes straight through; after an
// exception no value is needed, since failAtBoundary does not return.
int brisolt_max_threads(void) {
  return brisolt::callGuarded("brisolt_max_threads", [] { return brisolt::detail::maxThreads(); });
}

int brisolt_threads(void) {
  return brisolt::callGuarded("brisolt_threads", [] { return brisolt::detail::threadCount(); });
}

// The thread count is read at the moment of the call, so the figure belongs to that count; ask
// again if the count changes before the run.
int64_t brisolt_working_bytes(int64_t PointsLong, int64_t PointsWide, int64_t PointsHigh) {
  return brisolt::callGuarded("brisolt_working_bytes", [&] {
    return brisolt::workingBytes(PointsLong, PointsWide, PointsHigh,
                                 brisolt::detail::threadCount());
  });
}

// setFatalErrorHandler is declared at global scope, hence no brisolt:: prefix as on the other
// setters.
void brisolt_set_fatal_handler(brisolt_fatal_fn handler, void *user) {
  brisolt::callGuarded("brisolt_set_fatal_handler", [&] { setFatalErrorHandler(handler, user); });
}

// The part calls pass their name down, so that a refusal names the call.

int64_t brisolt_part_planes(int64_t PointsLong, int64_t first_pair, int64_t end_pair,
                            int64_t *planes) {
  const char *const function = "brisolt_part_planes";
  return brisolt::callGuarded(function, [&] {
    const brisolt::detail::BoxPart part =
        brisolt::boxPart(function, PointsLong, first_pair, end_pair);
    // With planes null the loop body never runs and only the number of planes comes back, so a
    // caller can ask twice: if the first call returns 4, the second needs room for planes[0] to
    // planes[3].
    for (std::size_t s = 0; planes != nullptr && s < part.planes(); s++)
      planes[s] = (int64_t)part.plane(s);
    return (int64_t)part.planes();
  });
}

// The state is purely an output here, written once drawStateAt has returned;
// brisolt_draw_state_skip in contrast reads it first.
void brisolt_draw_state_at(const brisolt_box *box, int64_t plane, brisolt_draw_state *state) {
  const char *const function = "brisolt_draw_state_at";
  brisolt::callGuarded(function, [&] {
    if (box == nullptr || state == nullptr)
      brisolt::refuseCall(function, "box and state must not be null");
    *state = brisolt::drawStateAt(function, *box, plane);
  });
}

// The state is both input and output: it must already hold a valid state, such as one from
// brisolt_draw_state_at, and is overwritten with the advanced one.
void brisolt_draw_state_skip(const brisolt_box *box, int64_t plane, int64_t end_plane,
                             brisolt_draw_state *state) {
  const char *const function = "brisolt_draw_state_skip";
  brisolt::callGuarded(function, [&] {
    if (box == nullptr || state == nullptr)
      brisolt::refuseCall(function, "box and state must not be null");
    *state = brisolt::skipDraws(function, *box, plane, end_plane, *state);
  });
}

void brisolt_part_colour(const brisolt_box *box, int64_t first_pair, int64_t end_pair,
                         const brisolt_draw_state *low, const brisolt_draw_state *high,
                         float *planes, float *nyquist) {
  const char *const function = "brisolt_part_colour";
  brisolt::callGuarded(function, [&] {
    if (box == nullptr || low == nullptr)
      brisolt::refuseCall(function, "box and low must not be null");
    // low is dereferenced and so had to be tested above, while high goes on as a pointer and may
    // arrive here as null; planes and nyquist are likewise passed on untested.
    brisolt::colourPart(function, *box, first_pair, end_pair, *low, high, planes, nyquist);
  });
}

void brisolt_part_colour_constrained(const brisolt_box *box, int64_t first_pair, int64_t end_pair,
                                     const brisolt_draw_state *low, const brisolt_draw_state *high,
                                     float *planes, float *nyquist, int64_t count,
                                     const brisolt_constraint_line *lines) {
  const char *const function = "brisolt_part_colour_constrained";
  brisolt::callGuarded(function, [&] {
    if (box == nullptr || low == nullptr)
      brisolt::refuseCall(function, "box and low must not be null");
    // Built anew from the box and the lines on every call, before any colouring, so a failure here
    // leaves planes and nyquist untouched.
    const std::unique_ptr<brisolt::detail::LineConditioning> conditioning =
        brisolt::lineConditioning(function, *box, count, lines);
    // colourPart only borrows the conditioning; the unique_ptr outlives the call and frees it
    // afterwards, also when an exception unwinds.
    brisolt::colourPart(function, *box, first_pair, end_pair, *low, high, planes, nyquist,
                        conditioning.get());
  });
}

// Nothing is remembered between the part calls at this boundary, so the box and the pair range
// have to be given again and must match the buffers passed in.
void brisolt_part_transform_planes(const brisolt_box *box, int64_t first_pair, int64_t end_pair,
                                   float *planes, float *nyquist) {
  const char *const function = "brisolt_part_transform_planes";
  brisolt::callGuarded(function, [&] {
    if (box == nullptr)
      brisolt::refuseCall(function, "box must not be null");
    brisolt::transformPartPlanes(function, *box, first_pair, end_pair, planes, nyquist);
  });
}

void brisolt_transform_columns(int64_t PointsLong, int64_t count, float *columns) {
  const char *const function = "brisolt_transform_columns";
  brisolt::callGuarded(function, [&] {
    // No box comes with this call, so the length is checked here. A count of 0 is accepted even
    // with columns null, and a negative count has to be refused before the cast to size_t below,
    // where -1 would become the largest value.
    if (!brisolt::countAccepted(PointsLong, brisolt::kMaxPointsLong) || count < 0 ||
        (count > 0 && columns == nullptr))
      brisolt::refuseCall(function, "PointsLong must be a power of two from 1 to 2^30, "
                                    "count at least 0 and columns not null");
    brisolt::detail::inverseFirstAxis(columns, (std::size_t)PointsLong, (std::size_t)count,
                                      brisolt::detail::threadCount());
  });
}

void brisolt_constrain(const brisolt_box *box, float *Data, int64_t count,
                       const brisolt_constraint_line *lines, double *largest_residual) {
  const char *const function = "brisolt_constrain";
  brisolt::callGuarded(function, [&] {
    if (box == nullptr)
      brisolt::refuseCall(function, "box must not be null");
    // The residual is computed whether or not the caller wants it, as it is simply the result of
    // the run.
    const double residual = brisolt::simulateConstrained(function, *box, Data, count, lines);
    // Null means that the caller does not want the residual.
    if (largest_residual != nullptr)
      *largest_residual = residual;
  });
}

int64_t brisolt_constrain_working_bytes(const brisolt_box *box, int64_t count) {
  // The return type is written out because the plain -1 would be deduced as int, and a lambda's
  // returns must all deduce the same type.
  return brisolt::callGuarded("brisolt_constrain_working_bytes", [&]() -> int64_t {
    // A null box gives -1 here instead of a refusal, so callers must test for it before using the
    // result as a size.
    if (box == nullptr)
      return -1;
    return brisolt::constrainedWorkingBytes(*box, count, brisolt::detail::threadCount());
  });
}
