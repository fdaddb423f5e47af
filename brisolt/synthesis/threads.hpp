// Number of threads the synthesis uses, chosen per run.
#ifndef BRISOLT_THREADS_HPP
#define BRISOLT_THREADS_HPP

namespace brisolt::detail {

// The count set by brisolt_set_threads if positive, otherwise a positive
// integer in the environment variable BRISOLT_THREADS, otherwise every
// processor the process may run on.
int threadCount();

} // namespace brisolt::detail

#endif
