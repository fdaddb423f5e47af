/* The numerical kit's one fatal-error exit. */
#ifndef BRISOLT_NRERROR_H
#define BRISOLT_NRERROR_H

#include "brisolt/brisolt.h"
#include "brisolt/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* fatalError for a numerical failure: the kit's routines that cannot go on. */
BRISOLT_API __attribute__((noreturn)) void nrerror(const char *error_text);

/* Calls the fatal-error handler, if one is set, with the kind of failure and
 * the text; then writes the three-line banner with the text to standard
 * error and ends the process with status 1. */
__attribute__((noreturn)) void fatalError(brisolt_failure failure, const char *error_text);

/* The handler fatalError calls before its banner (NULL: none). Not exported;
 * the C boundary sets it for front ends. */
void setFatalErrorHandler(brisolt_fatal_fn handler, void *user);

#ifdef __cplusplus
}
#endif

#endif
