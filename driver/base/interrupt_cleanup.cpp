// The handler may run at any moment on any thread, so the table is plain
// fixed-size storage read with async-signal-safe calls only (unlink, rmdir,
// signal, raise); changes to it are made with the signals held. Blocking a
// signal on one thread only sends it to another (the library's pool and the
// writers' threads take it just as well), so a hold is also counted where the
// handler sees it: a signal that arrives on any thread while some thread
// holds is kept, and raised again when the last hold ends.
#include "driver/base/interrupt_cleanup.hpp"

#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "driver/base/run_errors.hpp"

namespace galevox {
namespace {

constexpr int kSlots = 64;

struct Slot {
  std::atomic<bool> used{false};
  bool folder = false;
  char path[PATH_MAX];
};

Slot slots[kSlots];
std::mutex tableMutex;

// Holds in progress, and a signal kept meanwhile; `removing` while a handler
// decides whether to remove the files. Sequentially consistent, so that a
// handler and a thread taking a hold at the same moment cannot both go on.
std::atomic<int> holds{0};
std::atomic<int> keptSignal{0};
std::atomic<bool> removing{false};

void unlinkRemembered() {
  for (Slot &slot : slots)
    if (slot.used.load() && !slot.folder)
      unlink(slot.path);
  // A folder is emptied of this run's files first; rmdir keeps one that holds others.
  for (int s = kSlots - 1; s >= 0; --s)
    if (slots[s].used.load() && slots[s].folder)
      rmdir(slots[s].path);
}

// Ends as the signal would have ended the process, once the handler returns.
void endWith(int signal) {
  unlinkRemembered();
  ::signal(signal, SIG_DFL);
  raise(signal);
}

extern "C" void removeRegisteredFiles(int signal) {
  removing.store(true);
  if (holds.load() > 0) {
    keptSignal.store(signal);
    removing.store(false);
    return;
  }
  endWith(signal);
}

extern "C" void removeAtExit() {
  unlinkRemembered();
}

void installHandlers() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    // A runtime that ends the process with exit() from inside (the OpenMP
    // runtime when it cannot start its threads) skips every destructor.
    std::atexit(removeAtExit);
    for (int sig : {SIGINT, SIGTERM}) {
      struct sigaction current {};
      sigaction(sig, nullptr, &current);
      if (current.sa_handler != SIG_DFL)
        continue; // a front end that handles the signal itself keeps its handler
      struct sigaction action {};
      action.sa_handler = removeRegisteredFiles;
      sigemptyset(&action.sa_mask);
      sigaddset(&action.sa_mask, SIGINT);
      sigaddset(&action.sa_mask, SIGTERM);
      sigaction(sig, &action, nullptr);
    }
  });
}

} // namespace

SignalsHeld::SignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  sigaddset(&held, SIGINT);
  sigaddset(&held, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &held, &saved_);
  for (;;) {
    holds.fetch_add(1);
    if (!removing.load())
      break;
    // A handler on another thread is deciding: it ends the process, or it
    // sees this hold and keeps its signal.
    holds.fetch_sub(1);
    while (removing.load())
      sched_yield();
  }
}

SignalsHeld::~SignalsHeld() {
  if (holds.fetch_sub(1) == 1) {
    const int kept = keptSignal.exchange(0);
    if (kept != 0)
      raise(kept); // delivered once this thread lets it through below
  }
  pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

namespace {

int remember(const std::string &path, bool folder) {
  installHandlers();
  if (path.size() >= PATH_MAX)
    throw FileError("Invalid filename", path);
  const SignalsHeld held;
  const std::lock_guard<std::mutex> lock(tableMutex);
  for (int s = 0; s < kSlots; ++s)
    if (!slots[s].used.load()) {
      std::memcpy(slots[s].path, path.c_str(), path.size() + 1);
      slots[s].folder = folder;
      slots[s].used.store(true);
      return s;
    }
  throw FileError("Too many open files", path);
}

} // namespace

int rememberPath(const std::string &path) {
  return remember(path, false);
}

int rememberFolder(const std::string &path) {
  return remember(path, true);
}

void removeRememberedPaths() {
  unlinkRemembered();
}

void forgetPath(int slot) {
  const SignalsHeld held;
  const std::lock_guard<std::mutex> lock(tableMutex);
  slots[slot].used.store(false);
}

} // namespace galevox
