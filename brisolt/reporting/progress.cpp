// Process-wide progress callback: the library serves one run at a time.
#include "reporting/progress.hpp"

namespace {
brisolt_progress_fn installedCallback = nullptr;
void *installedUser = nullptr;
} // namespace

void brisolt::setProgressCallback(brisolt_progress_fn callback, void *user) {
  installedCallback = callback;
  installedUser = user;
}

void brisolt::currentProgressCallback(brisolt_progress_fn *callback, void **user) {
  *callback = installedCallback;
  *user = installedUser;
}

void brisolt::reportProgress(int stage, long done, long total) {
  if (installedCallback)
    installedCallback(stage, done, total, installedUser);
}
