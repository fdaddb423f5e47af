/*
 * Brisolt: synthetic turbulence boxes by the Fourier method.
 *
 * The C boundary of the library. One call of DoTheSimulationP fills a caller's
 * buffer with one realisation of uniformly sheared turbulence: the three
 * velocity components u, v, w on an Nx x 2Ny x 2Nz grid (the lateral grid is
 * doubled), reproducible bit for bit from the seed.
 *
 * Buffer layout: 3 * Nx * (2*Ny) * (2*Nz) floats, component blocks u, v, w one
 * after the other; within a block grid point (x, y, z) is element
 * x*(2*Ny*2*Nz) + y*(2*Nz) + z (x slowest, z fastest). The box a user asked
 * for is the quarter y < Ny, z < Nz of every x-slab.
 *
 * Nx, Ny and Nz must be powers of two with 2*Ny and 2*Nz below 2^31; invalid
 * arguments end the process through the library's fatal-error exit (a banner
 * on standard error, exit status 1). The library is not re-entrant.
 */
#ifndef BRISOLT_H
#define BRISOLT_H

#include <stdbool.h>
#include <stdint.h>

#include "brisolt/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Fills Data with one turbulence box; prints a one-line parameter echo on
 * standard output. Extents are the box lengths Nx*dx, Ny*dy, Nz*dz. */
BRISOLT_API void DoTheSimulationP(int64_t PointsLong, int64_t PointsWide, int64_t PointsHigh,
                                  bool ExtraHiFreqVariance, int64_t Seed, float *Data,
                                  float FieldLength, float FieldWidth, float FieldHeight,
                                  float AlphaEpsilon, float L, float Gamma);

/* Copies the version text into buf as exactly 255 bytes, zero-padded. */
BRISOLT_API void get_version(char *buf);

/* Writes the eleven-line build banner to standard output. */
BRISOLT_API void echo_version(void);

/* Eddy-lifetime model of the tensor: 1 inertial range, 2 rational fit
 * (default), anything else no shear distortion. */
BRISOLT_API extern int32_t LifeTimeModel;

/* Progress of a running DoTheSimulationP, for front ends that show it.
 * Stage BRISOLT_STAGE_COLOURING counts x-slabs of wave vectors coloured
 * (done of total); stage BRISOLT_STAGE_TRANSFORM counts the components whose
 * inverse transform has finished (0 to 3 of 3). The callback runs on the
 * calling thread; NULL (the default) reports nothing. */
enum { BRISOLT_STAGE_COLOURING = 0, BRISOLT_STAGE_TRANSFORM = 1 };
typedef void (*brisolt_progress_fn)(int stage, int64_t done, int64_t total, void *user);
BRISOLT_API void brisolt_set_progress(brisolt_progress_fn callback, void *user);

/* Number of threads DoTheSimulationP uses; 0 or less restores the default:
 * the environment variable BRISOLT_THREADS if it holds a positive integer,
 * otherwise every processor the process may run on. The box is the same bit
 * for bit whatever the count. */
BRISOLT_API void brisolt_set_threads(int n);

#ifdef __cplusplus
}
#endif

#endif
