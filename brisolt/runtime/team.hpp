// The OpenMP teams of the library, with the order they keep told to
// ThreadSanitizer. libgomp is not built for the sanitizer, so it sees neither
// a team's fork and join nor its barriers, and would report every value the
// caller hands to a team, or a team back to the caller, as a race.
#ifndef BRISOLT_TEAM_HPP
#define BRISOLT_TEAM_HPP

#include <omp.h>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
// Only the hand-over into the region goes unwatched: the body is a function
// of its own and stays instrumented.
#define BRISOLT_TEAM_HAND_OVER __attribute__((no_sanitize_thread))
#else
#define BRISOLT_TEAM_HAND_OVER
#endif

namespace brisolt::detail {

// One order a team keeps (a barrier, say): every thread on the earlier side
// calls before(), every thread on the later side after(); each order has an
// object of its own. Nothing in other builds.
class TeamOrder {
public:
  void before() {
#if defined(__SANITIZE_THREAD__)
    __tsan_release(&mark_);
#endif
  }
  void after() {
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(&mark_);
#endif
  }

private:
  char mark_ = 0;
};

// body(thread) on every thread of a team of `threads`, thread 0 the caller's.
template <typename Body> BRISOLT_TEAM_HAND_OVER void runOnTeam(int threads, const Body &body) {
  TeamOrder fork, join;
  fork.before();
#pragma omp parallel num_threads(threads)
  {
    fork.after();
    body(omp_get_thread_num());
    join.before();
  }
  join.after();
}

} // namespace brisolt::detail

#endif
