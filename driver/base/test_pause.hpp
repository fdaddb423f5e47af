// A hook for tests of interrupted runs, so that they stop a run at a known
// point instead of racing it. GALEVOX_TEST_PAUSE lists "POINT COUNT" pairs,
// separated by commas (POINT: "file", a finished temporary file of a box;
// "index", a published set index; "transform", a component's x transform of
// a box spread over MPI ranks). The COUNT-th time the process passes POINT,
// it makes the pipe PATH.PID, appends "POINT COUNT PID" as a line to PATH
// (GALEVOX_TEST_PAUSED: a file or pipe) and waits until the test writes to
// PATH.PID and closes it; a signal meanwhile ends it as it would anywhere.
#ifndef GALEVOX_DRIVER_BASE_TEST_PAUSE_HPP
#define GALEVOX_DRIVER_BASE_TEST_PAUSE_HPP

namespace galevox {

// Counts a pass of `point`; without GALEVOX_TEST_PAUSE it does nothing.
void testPausePoint(const char *point);

} // namespace galevox

#endif
