/* The numerical kit's one fatal-error exit. */
#ifndef BRISOLT_NRERROR_H
#define BRISOLT_NRERROR_H

#include "brisolt/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Calls the fatal-error handler, if one is set, with the text; then writes the
 * three-line banner with the text to standard error and ends the process with
 * status 1. */
BRISOLT_API __attribute__((noreturn)) void nrerror(const char *error_text);

/* The handler nrerror calls before its banner (NULL: none). Not exported; the
 * C boundary sets it for front ends. */
void setFatalErrorHandler(void (*handler)(const char *message, void *user), void *user);

#ifdef __cplusplus
}
#endif

#endif
