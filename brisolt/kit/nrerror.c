/* The numerical kit's fatal-error exit: a three-line banner on standard error,
 * then a normal process exit with status 1 (exit handlers run, streams flush). */
#include "kit/nrerror.h"

#include <stdio.h>
#include <stdlib.h>

void nrerror(const char *error_text) {
  fprintf(stderr, "Numerical Recipes run-time error...\n");
  fprintf(stderr, "%s\n", error_text);
  fprintf(stderr, "...now exiting to system...\n");
  exit(1);
}
