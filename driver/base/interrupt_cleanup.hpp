// Files that must not outlive an interrupted run: temporary files and lock
// files are registered here while they exist, and SIGINT or SIGTERM removes
// them, then the folders the run created if they are empty, before the
// process ends with the signal's usual status; so does an exit() that skips
// the destructors that would have removed them.
#ifndef GALEVOX_DRIVER_BASE_INTERRUPT_CLEANUP_HPP
#define GALEVOX_DRIVER_BASE_INTERRUPT_CLEANUP_HPP

#include <signal.h>

#include <string>

namespace galevox {

// Registers a path for removal on SIGINT/SIGTERM (installing the handlers on
// first use); returns a slot for forgetPath. Throws FileError when the fixed
// table is full.
int rememberPath(const std::string &path);

// Registers a folder the run created, removed after the files if it is empty
// then; folders registered earlier are removed later. Returns a slot for
// forgetPath.
int rememberFolder(const std::string &path);

// The path of `slot` is no longer to be removed (it was renamed or removed).
void forgetPath(int slot);

// Removes every remembered path now, for a process that is about to end
// without unwinding (the library's fatal-error exit).
void removeRememberedPaths();

// Holds SIGINT and SIGTERM back for its lifetime, on every thread of the
// process, so that a short sequence of steps (the renames that publish a box)
// runs whole; a signal that arrived in between, on whichever thread, is
// delivered when the last hold goes away.
class SignalsHeld {
public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld &) = delete;
  SignalsHeld &operator=(const SignalsHeld &) = delete;

private:
  sigset_t saved_;
};

} // namespace galevox

#endif
