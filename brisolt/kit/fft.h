/*
 * In-place radix-2 FFTs on 32-bit floats, twiddles by a 64-bit recurrence.
 *
 * isign +1 is the forward transform and -1 the inverse, with the signs and
 * scaling brisolt.h states (the rlft3 pair multiplies by nn1*nn2*nn3/2).
 * fourn: data[1..2*total] complex, last dimension fastest.
 * rlft3: data[1..nn1][1..nn2][1..nn3] real (one contiguous run), speq[1..nn1][1..2*nn2]
 * the third-axis Nyquist plane. +1 real field to half spectrum; -1 back.
 * Plain symbols.
 */
#ifndef BRISOLT_FFT_H
#define BRISOLT_FFT_H

#include "brisolt/export.h"

#ifdef __cplusplus
extern "C" {
#endif

BRISOLT_API void fourn(float data[], unsigned long nn[], int ndim, int isign);
BRISOLT_API void rlft3(float ***data, float **speq, unsigned long nn1, unsigned long nn2,
                       unsigned long nn3, int isign);

#ifdef __cplusplus
}
#endif

#endif
