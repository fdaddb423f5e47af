/* The numerical kit's fatal-error exit: the front end's handler, if any, then
 * a three-line banner on standard error and a normal process exit with status
 * 1 (exit handlers run, streams flush). */
#include "kit/nrerror.h"

#include <stdio.h>
#include <stdlib.h>

static void (*fatalHandler)(const char *message, void *user) = NULL;
static void *fatalHandlerUser = NULL;

void setFatalErrorHandler(void (*handler)(const char *message, void *user), void *user) {
  fatalHandler = handler;
  fatalHandlerUser = user;
}

void nrerror(const char *error_text) {
  if (fatalHandler != NULL)
    fatalHandler(error_text, fatalHandlerUser);
  fprintf(stderr, "Numerical Recipes run-time error...\n");
  fprintf(stderr, "%s\n", error_text);
  fprintf(stderr, "...now exiting to system...\n");
  exit(1);
}
