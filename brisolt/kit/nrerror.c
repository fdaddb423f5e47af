/* The numerical kit's fatal-error exit: the front end's handler, if any, then
 * a three-line banner on standard error and a normal process exit with status
 * 1 (exit handlers run, streams flush). */
#include "kit/nrerror.h"

#include <stdio.h>
#include <stdlib.h>

static brisolt_fatal_fn fatalHandler = NULL;
static void *fatalHandlerUser = NULL;

void setFatalErrorHandler(brisolt_fatal_fn handler, void *user) {
  fatalHandler = handler;
  fatalHandlerUser = user;
}

void fatalError(brisolt_failure failure, const char *error_text) {
  if (fatalHandler != NULL)
    fatalHandler(failure, error_text, fatalHandlerUser);
  fprintf(stderr, "Numerical Recipes run-time error...\n");
  fprintf(stderr, "%s\n", error_text);
  fprintf(stderr, "...now exiting to system...\n");
  exit(1);
}

void nrerror(const char *error_text) {
  fatalError(BRISOLT_FAILURE_NUMERICAL, error_text);
}
