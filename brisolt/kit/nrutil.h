/*
 * Spare-element containers: unit-offset vectors, matrices and 3-D tensors whose
 * every block has one unused leading element. Every allocation is tested and a
 * failure ends the process through the fatal-error exit (a memory failure).
 * Plain (C) symbols.
 *
 * vector, matrix, free_vector and free_matrix share their names with the
 * exact-size family of containers.hpp (typed C++ symbols): never include both
 * headers in one translation unit, and never free a block with the other family.
 */
#ifndef BRISOLT_NRUTIL_H
#define BRISOLT_NRUTIL_H

#include "brisolt/export.h"
#include "kit/nrerror.h"

#ifdef __cplusplus
extern "C" {
#endif

BRISOLT_API float *vector(long nl, long nh);
BRISOLT_API int *ivector(long nl, long nh);
BRISOLT_API unsigned char *cvector(long nl, long nh);
BRISOLT_API long *lvector(long nl, long nh);
BRISOLT_API double *dvector(long nl, long nh);
BRISOLT_API float **matrix(long nrl, long nrh, long ncl, long nch);
BRISOLT_API double **dmatrix(long nrl, long nrh, long ncl, long nch);
BRISOLT_API int **imatrix(long nrl, long nrh, long ncl, long nch);
BRISOLT_API float **submatrix(float **a, long oldrl, long oldrh, long oldcl, long oldch, long newrl,
                              long newcl);
BRISOLT_API float **convert_matrix(float *a, long nrl, long nrh, long ncl, long nch);
BRISOLT_API float ***f3tensor(long nrl, long nrh, long ncl, long nch, long ndl, long ndh);

BRISOLT_API void free_vector(float *v, long nl, long nh);
BRISOLT_API void free_ivector(int *v, long nl, long nh);
BRISOLT_API void free_cvector(unsigned char *v, long nl, long nh);
BRISOLT_API void free_lvector(long *v, long nl, long nh);
BRISOLT_API void free_dvector(double *v, long nl, long nh);
BRISOLT_API void free_matrix(float **m, long nrl, long nrh, long ncl, long nch);
BRISOLT_API void free_dmatrix(double **m, long nrl, long nrh, long ncl, long nch);
BRISOLT_API void free_imatrix(int **m, long nrl, long nrh, long ncl, long nch);
BRISOLT_API void free_submatrix(float **b, long nrl, long nrh, long ncl, long nch);
BRISOLT_API void free_convert_matrix(float **b, long nrl, long nrh, long ncl, long nch);
BRISOLT_API void free_f3tensor(float ***t, long nrl, long nrh, long ncl, long nch, long ndl,
                               long ndh);

#ifdef __cplusplus
}
#endif

#endif
