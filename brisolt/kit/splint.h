/* Cubic-spline evaluation from tabulated second derivatives, arrays 1..n.
 * Plain symbol. */
#ifndef BRISOLT_SPLINT_H
#define BRISOLT_SPLINT_H

#include "brisolt/export.h"

#ifdef __cplusplus
extern "C" {
#endif

BRISOLT_API void splint(float xa[], float ya[], float y2a[], int n, float x, float *y);

#ifdef __cplusplus
}
#endif

#endif
