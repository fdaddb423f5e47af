/* Cyclic Jacobi eigenvalues and eigenvectors of a symmetric matrix a[1..n][1..n]
 * (upper triangle read). Plain symbol. */
#ifndef BRISOLT_JACOBI_H
#define BRISOLT_JACOBI_H

#include "brisolt/export.h"

#ifdef __cplusplus
extern "C" {
#endif

BRISOLT_API void jacobi(float **a, int n, float d[], float **v, int *nrot);

#ifdef __cplusplus
}
#endif

#endif
