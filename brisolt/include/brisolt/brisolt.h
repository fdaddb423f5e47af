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
 * Transform conventions, the same throughout the library: a component is the
 * inverse transform of its Fourier amplitudes a(m) over the whole grid of
 * wave numbers m = (m1, m2, m3), with a(-m) = conj(a(m)) so that it is real,
 *   u(j) = 1/2 sum_m a(m) exp(-2 pi i (m1 j1/Nx + m2 j2/(2Ny) + m3 j3/(2Nz))),
 * that is Nx*2Ny*2Nz/2 times the normalised inverse; mode m has the wave
 * vector k = 2 pi (m1/Lx, m2/(2 Ly), m3/(2 Lz)), Lx, Ly, Lz the extents
 * FieldLength, FieldWidth, FieldHeight. Forward transforms carry
 * exp(+2 pi i ...) and no factor.
 *
 * Nx, Ny and Nz must be powers of two with Nx, 2*Ny and 2*Nz below 2^31; invalid
 * arguments end the process through the library's fatal-error exit (a banner
 * on standard error, exit status 1), and so does an exhausted heap, with the
 * size that could not be allocated. No C++ exception leaves the library. The
 * library is not re-entrant.
 */
#ifndef BRISOLT_H
#define BRISOLT_H

#include <stdbool.h>
#include <stdint.h>

#include "brisolt/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Fills Data with one turbulence box; echoes its parameters in one line on
 * standard output, or to the handler of brisolt_set_echo. Extents are the box lengths Nx*dx, Ny*dy,
 * Nz*dz. Refused, before Data is touched: counts that are not powers of two from 1 to 2^30
 * (PointsLong) or 2^29 (PointsWide, PointsHigh), extents and L that are not finite and greater than
 * 0, an AlphaEpsilon that is not finite and at least 0, a Gamma that is not finite, and a null
 * Data. */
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
 * inverse transform has finished (0 to 3 of 3). When component c's report
 * (done = c + 1) arrives, its block of Data holds its final values: nothing
 * later in the call reads or writes that block, so a caller may read it while
 * the call goes on. The callback runs on the calling thread; NULL (the
 * default) reports nothing. */
enum { BRISOLT_STAGE_COLOURING = 0, BRISOLT_STAGE_TRANSFORM = 1 };
typedef void (*brisolt_progress_fn)(int stage, int64_t done, int64_t total, void *user);
BRISOLT_API void brisolt_set_progress(brisolt_progress_fn callback, void *user);
/* The callback and user pointer set now (NULL, NULL when none), for a caller
 * that hears the progress too and passes every report on. */
BRISOLT_API void brisolt_get_progress(brisolt_progress_fn *callback, void **user);

/* Where DoTheSimulationP's one-line parameter echo goes: the handler receives
 * the line (line feed included, valid during the call) on the calling thread
 * instead of standard output; user is passed back unchanged. NULL (the
 * default) prints it on standard output. */
typedef void (*brisolt_echo_fn)(const char *line, void *user);
BRISOLT_API void brisolt_set_echo(brisolt_echo_fn handler, void *user);

/* Number of threads DoTheSimulationP uses; 0 or less restores the default:
 * the environment variable BRISOLT_THREADS if it holds a positive integer,
 * otherwise every processor the process may run on. The box is the same bit
 * for bit whatever the count. */
BRISOLT_API void brisolt_set_threads(int n);

/* The most threads DoTheSimulationP uses: 4 times the processors the process
 * may run on. Larger counts, from brisolt_set_threads or BRISOLT_THREADS, are
 * clamped to it. */
BRISOLT_API int brisolt_max_threads(void);

/* The number of threads DoTheSimulationP uses now, from brisolt_set_threads,
 * BRISOLT_THREADS or the processors, as described above: front ends use it
 * for their own parallel work of the same run. */
BRISOLT_API int brisolt_threads(void);

/* An upper bound of the heap bytes one DoTheSimulationP call with these
 * counts allocates besides the caller's buffer (component views, Nyquist
 * planes, tables and per-thread scratch) with the current thread count; add
 * 12*PointsLong*PointsWide*PointsHigh*4 bytes of buffer for the whole need.
 * -1 for counts DoTheSimulationP refuses. */
BRISOLT_API int64_t brisolt_working_bytes(int64_t PointsLong, int64_t PointsWide,
                                          int64_t PointsHigh);

/* What ended the process through the fatal-error exit. */
typedef enum brisolt_failure {
  BRISOLT_FAILURE_MEMORY = 1,    /* an allocation failed: heap or address space exhausted */
  BRISOLT_FAILURE_ARGUMENT = 2,  /* a call's arguments were refused, before any work */
  BRISOLT_FAILURE_NUMERICAL = 3, /* a numerical routine could not go on, e.g. no convergence */
  BRISOLT_FAILURE_INTERNAL = 4   /* any other error inside the library */
} brisolt_failure;

/* A function the fatal-error exit calls with the kind of failure and its
 * message just before it writes the banner and ends the process, so that a
 * front end can report memory use and remove its temporary files; user is
 * passed back unchanged. When the handler returns, the banner and the exit
 * follow. NULL (the default) restores the plain exit. */
typedef void (*brisolt_fatal_fn)(brisolt_failure failure, const char *message, void *user);
BRISOLT_API void brisolt_set_fatal_handler(brisolt_fatal_fn handler, void *user);

/* ---- One box in parts ----
 * For engines that spread one box over processes, each with its own memory
 * (galevox-mpi, or a scheduler of the caller's own). The box assembled from
 * its parts is DoTheSimulationP's bit for bit.
 *
 * The x-planes pair up: pair p (p = 0 .. PointsLong/2) is plane p with its
 * mirror PointsLong - p. A part is a range of pairs [first_pair, end_pair);
 * it holds their planes in increasing x order (brisolt_part_planes lists
 * them). A part's buffers hold, one component block after the other (u, v,
 * w): `planes`, its planes of 2*PointsWide x 2*PointsHigh floats each, laid
 * out as an x-slab of DoTheSimulationP's buffer; `nyquist`, a row of
 * 4*PointsWide floats per plane.
 *
 * The steps, each for every part:
 *  1. brisolt_part_colour fills the part's half spectrum. The draws are
 *     sequential: pass the generator at the start of the part's first plane
 *     and, optionally, at the start of its first plane above PointsLong/2
 *     (brisolt_draw_state_at and brisolt_draw_state_skip record them; one
 *     pass can record the states of every part);
 *  2. brisolt_part_transform_planes runs the transforms within the planes;
 *  3. every complex column along x (element (y, m) of every plane: the two
 *     floats at y*2*PointsHigh + 2*m, m < PointsHigh) is gathered from all
 *     parts into a columns buffer, transformed by brisolt_transform_columns
 *     and put back. Columns may be split among processes in any way.
 * The planes then hold the part's x-slabs of the box, laid out as in
 * DoTheSimulationP's buffer. Threads: as for DoTheSimulationP.
 * Refused, through the fatal-error exit with a message that names the
 * function called: a box that DoTheSimulationP would refuse, pairs or planes
 * outside the x axis, and null pointers the call needs. */
typedef struct brisolt_box {
  int64_t points_long, points_wide, points_high;
  bool extra_hi_freq_variance;
  int64_t seed;
  float field_length, field_width, field_height;
  float alpha_epsilon, L, gamma;
} brisolt_box;

/* The random generator between two draws. */
typedef struct brisolt_draw_state {
  int64_t words[34];
} brisolt_draw_state;

/* The planes of a part (x indices, increasing) into `planes` when not NULL;
 * returns their count. */
BRISOLT_API int64_t brisolt_part_planes(int64_t PointsLong, int64_t first_pair, int64_t end_pair,
                                        int64_t *planes);

/* The generator at the start of x-plane `plane` (0 .. PointsLong) of the box's
 * draws, by running the draws of the planes before it. */
BRISOLT_API void brisolt_draw_state_at(const brisolt_box *box, int64_t plane,
                                       brisolt_draw_state *state);

/* Advances `state` from the start of plane `plane` to the start of plane
 * `end_plane` (plane <= end_plane <= PointsLong). */
BRISOLT_API void brisolt_draw_state_skip(const brisolt_box *box, int64_t plane, int64_t end_plane,
                                         brisolt_draw_state *state);

/* Step 1 for the part [first_pair, end_pair). `low` is the generator at the
 * start of the part's first plane; `high`, or NULL to run the draws on to it,
 * the generator at the start of its first plane above PointsLong/2. */
BRISOLT_API void brisolt_part_colour(const brisolt_box *box, int64_t first_pair, int64_t end_pair,
                                     const brisolt_draw_state *low, const brisolt_draw_state *high,
                                     float *planes, float *nyquist);

/* Step 2 for the part [first_pair, end_pair), all three components. */
BRISOLT_API void brisolt_part_transform_planes(const brisolt_box *box, int64_t first_pair,
                                               int64_t end_pair, float *planes, float *nyquist);

/* DoTheSimulationP with the arguments in `box`, for callers that read only
 * the box a user asked for: the same echo and progress, and the same bits in
 * the quarter y < PointsWide, z < PointsHigh of every x-slab; the other three
 * quarters hold intermediate values. The transforms along x that only they
 * need, three quarters of them, are spared. Refused before the echo, with
 * this function's name and the box's member names: what DoTheSimulationP
 * refuses, and null pointers. */
BRISOLT_API void brisolt_simulate_box(const brisolt_box *box, float *Data);

/* Step 3: the x transforms of `count` columns of PointsLong complex elements:
 * element x of column c at columns[2*(x*count + c)] (real part) and + 1. */
BRISOLT_API void brisolt_transform_columns(int64_t PointsLong, int64_t count, float *columns);

/* ---- Constrained boxes ----
 * brisolt_constrain fills Data, as DoTheSimulationP does, with the box of
 * `box` (its seed included) conditioned on given series along whole
 * x-lines: the unconstrained box u plus the correction R H' w, where R is the
 * box's own covariance (the tensor exactly as the synthesis colours it), H
 * reads the lines and (H R H') w = d - H u. At the lines the box holds the
 * series to float rounding; far from them it is the unconstrained box. The
 * correction is added to each slab pair's amplitudes as soon as they are
 * coloured, so it costs a fraction of the synthesis and no second buffer.
 *
 * A line lies at a lateral place of the delivered grid: node (y_index,
 * z_index) of the buffer (0-based, y_index < PointsWide, z_index <
 * PointsHigh), or between nodes, where it is the bilinear combination
 * (1 - y_weight)(1 - z_weight) u(y, z) + y_weight (1 - z_weight) u(y + 1, z)
 * + (1 - y_weight) z_weight u(y, z + 1) + y_weight z_weight u(y + 1, z + 1)
 * with weights in [0, 1) (a weight of 0 needs no neighbour). values[c] holds
 * PointsLong values of component c (0 u, 1 v, 2 w) for each c with bit
 * (1 << c) in components, x-plane 0 first; the other values[c] are unused.
 * Whole lines hold the series' mean too; pass fluctuations about the mean
 * the box should have there (0 for a box of fluctuations).
 *
 * The same echo and progress as DoTheSimulationP (a component is final at
 * its transform report here too: the residual only reads the box). Threads:
 * as for DoTheSimulationP, the same bits at every count. Where the lines' covariance at an x wave
 * number is singular to working precision, a nugget of 1e-10 of its mean diagonal is added to that
 * system. largest_residual, when not NULL, receives the largest |H u - d| of the constrained box.
 * Refused, through the fatal-error exit: a box DoTheSimulationP would refuse,
 * an alpha_epsilon of 0 (a box without variance cannot hold a series), a
 * count below 1, lines outside the grid, weights outside [0, 1), an empty
 * component mask, values that are not finite, and null pointers. */
typedef struct brisolt_constraint_line {
  int64_t y_index, z_index;
  double y_weight, z_weight;
  int32_t components;
  const double *values[3];
} brisolt_constraint_line;

BRISOLT_API void brisolt_constrain(const brisolt_box *box, float *Data, int64_t count,
                                   const brisolt_constraint_line *lines, double *largest_residual);

/* Step 1 of one box in parts (brisolt_part_colour) for a constrained box:
 * the same with the box conditioned on `count` lines, refused as
 * brisolt_constrain refuses them. The parts then assemble brisolt_constrain's
 * box bit for bit; the residual at the lines is the caller's to take from the
 * assembled box. */
BRISOLT_API void brisolt_part_colour_constrained(const brisolt_box *box, int64_t first_pair,
                                                 int64_t end_pair, const brisolt_draw_state *low,
                                                 const brisolt_draw_state *high, float *planes,
                                                 float *nyquist, int64_t count,
                                                 const brisolt_constraint_line *lines);

/* An upper bound of the heap bytes brisolt_constrain allocates besides the
 * caller's buffer (12*PointsLong*PointsWide*PointsHigh floats, as for
 * DoTheSimulationP) for `count` lines with the current thread count; -1 for a
 * box DoTheSimulationP refuses. */
BRISOLT_API int64_t brisolt_constrain_working_bytes(const brisolt_box *box, int64_t count);

#ifdef __cplusplus
}
#endif

#endif
