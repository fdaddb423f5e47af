// Number of threads the synthesis uses, chosen per run.
#ifndef BRISOLT_THREADS_HPP
#define BRISOLT_THREADS_HPP

namespace brisolt::detail {

// Four times the processors the process may run on: more threads than that
// only cost memory and start-up time.
int maxThreads();

// Records a count for later runs: n > 0 is clamped to maxThreads(), n <= 0
// restores the default.
void setRequestedThreads(int n);

// The count set by setRequestedThreads if positive, otherwise a positive
// integer in the environment variable BRISOLT_THREADS, otherwise every
// processor the process may run on; never more than maxThreads().
int threadCount();

} // namespace brisolt::detail

#endif
