// Process-wide progress callback: the library serves one run at a time.
#include "synthesis/progress.hpp"

namespace {
brisolt_progress_fn progressCallback = nullptr;
void *progressUser = nullptr;
} // namespace

void brisolt::setProgressCallback(brisolt_progress_fn callback, void *user) {
  progressCallback = callback;
  progressUser = user;
}

void brisolt::reportProgress(int stage, long done, long total) {
  if (progressCallback)
    progressCallback(stage, done, total, progressUser);
}
