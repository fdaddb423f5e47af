// A front end's hooks into the library while it synthesises: its progress
// reports and its one-line parameter echo, each installed for the life of an
// object and taken away again on every path.
#ifndef GALEVOX_DRIVER_RUN_LIBRARY_HOOKS_HPP
#define GALEVOX_DRIVER_RUN_LIBRARY_HOOKS_HPP

#include <brisolt/brisolt.h>

#include <cstdint>
#include <functional>
#include <string>

namespace galevox {

// The library's progress: the stage (BRISOLT_STAGE_COLOURING or
// BRISOLT_STAGE_TRANSFORM), done of total. Called on the calling thread.
using ProgressReport = std::function<void(int stage, std::int64_t done, std::int64_t total)>;

// Hands the library's reports to `report` (unless it is empty), and to the
// callback installed before, which is put back afterwards.
class ProgressInstalled {
public:
  explicit ProgressInstalled(ProgressReport report);
  ~ProgressInstalled();
  ProgressInstalled(const ProgressInstalled &) = delete;
  ProgressInstalled &operator=(const ProgressInstalled &) = delete;

private:
  static void forward(int stage, std::int64_t done, std::int64_t total, void *self);

  ProgressReport report_;
  brisolt_progress_fn earlier_ = nullptr;
  void *earlierUser_ = nullptr;
};

// Appends the library's echo to `*echo` rather than printing it (unless
// `echo` is null); afterwards the library prints it again.
class EchoKept {
public:
  explicit EchoKept(std::string *echo);
  ~EchoKept();
  EchoKept(const EchoKept &) = delete;
  EchoKept &operator=(const EchoKept &) = delete;

private:
  bool kept_;
};

} // namespace galevox

#endif
