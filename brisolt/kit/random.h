/* Seeded uniform (ran1) and normal (gasdev) deviates. A negative state starts
 * a fresh sequence from its magnitude. Process-wide hidden state, not
 * re-entrant. Plain symbols. */
#ifndef BRISOLT_RANDOM_H
#define BRISOLT_RANDOM_H

#include "brisolt/export.h"

#ifdef __cplusplus
extern "C" {
#endif

BRISOLT_API float ran1(long *idum);
BRISOLT_API float gasdev(long *idum);

#ifdef __cplusplus
}
#endif

#endif
