// Forwards the synthesis' progress to the callback a front end registered.
#ifndef BRISOLT_PROGRESS_HPP
#define BRISOLT_PROGRESS_HPP

namespace brisolt {
void reportProgress(int stage, long done, long total);
}

#endif
