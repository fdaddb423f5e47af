// Thread count of the synthesis: an explicit setting, the environment, or all cores.
#include "runtime/threads.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include <omp.h>

namespace {

std::atomic<int> requestedThreads{0};

// A whole positive number, nothing else; 0 for anything that is not one.
int parsePositive(const char *text) {
  if (text == nullptr || *text == '\0')
    return 0;
  char *end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || value <= 0 || value > INT_MAX)
    return 0;
  return (int)value;
}

} // namespace

int brisolt::detail::maxThreads() {
  return 4 * std::max(omp_get_num_procs(), 1);
}

void brisolt::detail::setRequestedThreads(int n) {
  requestedThreads.store(n > 0 ? std::min(n, maxThreads()) : 0);
}

int brisolt::detail::threadCount() {
  const int requested = requestedThreads.load();
  if (requested > 0)
    return requested;
  const int fromEnvironment = parsePositive(std::getenv("BRISOLT_THREADS"));
  if (fromEnvironment > 0)
    return std::min(fromEnvironment, maxThreads());
  return omp_get_num_procs();
}
