// The library's echo line dropped while the object lives: for syntheses the
// user did not ask for (a timing probe, a remake that checks a stored box).
#ifndef GALEVOX_DRIVER_RUN_ECHO_DISCARDED_HPP
#define GALEVOX_DRIVER_RUN_ECHO_DISCARDED_HPP

#include <brisolt/brisolt.h>

namespace galevox {

class EchoDiscarded {
public:
  EchoDiscarded() {
    brisolt_set_echo([](const char *, void *) {}, nullptr);
  }
  ~EchoDiscarded() { brisolt_set_echo(nullptr, nullptr); }
  EchoDiscarded(const EchoDiscarded &) = delete;
  EchoDiscarded &operator=(const EchoDiscarded &) = delete;
};

} // namespace galevox

#endif
