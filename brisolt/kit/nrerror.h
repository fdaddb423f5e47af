/* The numerical kit's one fatal-error exit. */
#ifndef BRISOLT_NRERROR_H
#define BRISOLT_NRERROR_H

#include "brisolt/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Writes the three-line banner with the text to standard error and ends the
 * process with status 1. */
BRISOLT_API __attribute__((noreturn)) void nrerror(const char *error_text);

#ifdef __cplusplus
}
#endif

#endif
