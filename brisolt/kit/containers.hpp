// Exact-size containers: unit-offset vectors and matrices whose blocks hold
// exactly the elements needed, and f3tensorK, a 3-D view over a caller's
// buffer. Typed C++ symbols; see nrutil.h for the namesake spare-element family.
#ifndef BRISOLT_CONTAINERS_HPP
#define BRISOLT_CONTAINERS_HPP

#include "brisolt/export.h"

BRISOLT_API float *vector(long nl, long nh);
BRISOLT_API float **matrix(long nrl, long nrh, long ncl, long nch);
BRISOLT_API void free_vector(float *v, long nl, long nh);
BRISOLT_API void free_matrix(float **m, long nrl, long nrh, long ncl, long nch);

// Element (i, j, k) of the view is p[((i - nrl)*nc + (j - ncl))*nd + (k - ndl)].
BRISOLT_API float ***f3tensorK(long nrl, long nrh, long ncl, long nch, long ndl, long ndh,
                               float *p);
BRISOLT_API void free_f3tensorK(float ***t, long nrl, long nrh, long ncl, long nch, long ndl,
                                long ndh);

#endif
