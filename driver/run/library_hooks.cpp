/*
 * Constructors install callbacks in the library and destructors take them out; for progress the
 * object's own address is the user pointer, so it must outlive the installation.
 */
#include "driver/run/library_hooks.hpp"

#include <utility>

namespace galevox {
namespace {

extern "C" void keepEcho(const char *line, void *echo) {
  *static_cast<std::string *>(echo) += line;
}

} // namespace

ProgressInstalled::ProgressInstalled(ProgressReport report) : report_(std::move(report)) {
  // Saved even when report_ is empty, because the destructor restores it unconditionally.
  brisolt_get_progress(&earlier_, &earlierUser_);
  if (report_)
    brisolt_set_progress(forward, this);
}

ProgressInstalled::~ProgressInstalled() {
  brisolt_set_progress(earlier_, earlierUser_);
}

void ProgressInstalled::forward(int stage, std::int64_t done, std::int64_t total, void *self) {
  const ProgressInstalled &installed = *static_cast<const ProgressInstalled *>(self);
  // report_ is not empty here: the constructor installs forward only when it is set.
  installed.report_(stage, done, total);
  if (installed.earlier_ != nullptr)
    installed.earlier_(stage, done, total, installed.earlierUser_);
}

EchoKept::EchoKept(std::string *echo) : kept_(echo != nullptr) {
  if (kept_)
    brisolt_set_echo(keepEcho, echo);
}

EchoKept::~EchoKept() {
  if (kept_)
    brisolt_set_echo(nullptr, nullptr);
}

} // namespace galevox
