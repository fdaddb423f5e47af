// The handler may run at any moment on any thread, so the table is plain
// fixed-size storage read with async-signal-safe calls only (unlink, rmdir,
// signal, raise); changes to it are made with the signals held.
#include "driver/base/interrupt_cleanup.hpp"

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

void unlinkRemembered() {
  for (Slot &slot : slots)
    if (slot.used.load() && !slot.folder)
      unlink(slot.path);
  // A folder is emptied of this run's files first; rmdir keeps one that holds others.
  for (int s = kSlots - 1; s >= 0; --s)
    if (slots[s].used.load() && slots[s].folder)
      rmdir(slots[s].path);
}

extern "C" void removeRegisteredFiles(int signal) {
  unlinkRemembered();
  // End as the signal would have ended the process.
  ::signal(signal, SIG_DFL);
  raise(signal);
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
}

SignalsHeld::~SignalsHeld() {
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
