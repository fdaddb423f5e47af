// Forwards the synthesis' progress to the callback a front end registered.
#ifndef BRISOLT_PROGRESS_HPP
#define BRISOLT_PROGRESS_HPP

#include "brisolt/brisolt.h"

namespace brisolt {

// The process-wide callback; NULL reports nothing.
void setProgressCallback(brisolt_progress_fn callback, void *user);

// The callback and user pointer set now.
void currentProgressCallback(brisolt_progress_fn *callback, void **user);

void reportProgress(int stage, long done, long total);

} // namespace brisolt

#endif
