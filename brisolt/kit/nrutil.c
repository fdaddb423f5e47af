/*
 * Spare-element containers: each block carries one unused element (or pointer)
 * in front, and the handed-out base pointer is placed so that index lo reaches
 * the block's second element. Every allocation is tested; a failure ends the
 * process through the fatal-error exit, as a memory failure with a message
 * naming the block.
 *
 * Base pointers may lie outside their block; they are formed with integer
 * address arithmetic so that forming them is well defined.
 */
#include "kit/nrutil.h"

#include <stdint.h>
#include <stdlib.h>

/* One spare element per block. It enters both the allocation size and the shift of the base
   pointer, and block_of subtracts it again, so all three must use the same value. */
#define NR_END 1

/* The address `count` elements of `size` bytes away from `p`. */
static void *offset(void *p, long count, size_t size) {
  /* A negative count works through unsigned wraparound: with 64-bit addresses, count -1 and size 4
     add 2^64 - 4, which lands 4 bytes below p. */
  return (void *)((uintptr_t)p + (uintptr_t)((intptr_t)count * (intptr_t)size));
}

/* Callers use the result without a check, because fatalError does not return. */
static void *allocate(long count, size_t size, const char *failure) {
  void *block = malloc((size_t)count * size);
  /* Counts include the spare element, so an empty range such as nl = 1, nh = 0 still asks for one
     element. A null result therefore means failure and not a zero-byte request. */
  if (!block)
    fatalError(BRISOLT_FAILURE_MEMORY, failure);
  return block;
}

/* The block address of a base pointer made with lower bound lo. */
static void *block_of(void *base, long lo, size_t size) {
  /* Exact inverse of the shift NR_END - lo made at allocation, so lo and size must be the ones
     used then; any other value hands free an address that malloc never returned. */
  return offset(base, lo - NR_END, size);
}

/* For vector(1, 3) the block has 4 floats and the shift is 0, so v[1] is the second float and v[3]
   the last. With nl = 0 the shift is 1 and v[0] is the second float. */
#define SPARE_VECTOR(name, type, message)                                                          \
  type *name(long nl, long nh) {                                                                   \
    type *v = (type *)allocate(nh - nl + 1 + NR_END, sizeof(type), message);                       \
    return (type *)offset(v, NR_END - nl, sizeof(type));                                           \
  }

SPARE_VECTOR(vector, float, "allocation failure in vector()")
SPARE_VECTOR(ivector, int, "allocation failure in ivector()")
SPARE_VECTOR(cvector, unsigned char, "allocation failure in cvector()")
SPARE_VECTOR(lvector, long, "allocation failure in lvector()")
SPARE_VECTOR(dvector, double, "allocation failure in dvector()")

/* Row table over nr rows of nc elements starting at first (element (nrl, ncl)). */
#define SPARE_MATRIX(name, type)                                                                   \
  type **name(long nrl, long nrh, long ncl, long nch) {                                            \
    long nrow = nrh - nrl + 1, ncol = nch - ncl + 1;                                               \
    type **m =                                                                                     \
        (type **)allocate(nrow + NR_END, sizeof(type *), "allocation failure 1 in matrix()");      \
    m = (type **)offset(m, NR_END - nrl, sizeof(type *));                                          \
    type *data =                                                                                   \
        (type *)allocate(nrow * ncol + NR_END, sizeof(type), "allocation failure 2 in matrix()");  \
    m[nrl] = (type *)offset(data, NR_END - ncl, sizeof(type));                                     \
    for (long i = nrl + 1; i <= nrh; i++)                                                          \
      m[i] = (type *)offset(m[i - 1], ncol, sizeof(type));                                         \
    return m;                                                                                      \
  }

SPARE_MATRIX(matrix, float)
SPARE_MATRIX(dmatrix, double)
SPARE_MATRIX(imatrix, int)

float **submatrix(float **a, long oldrl, long oldrh, long oldcl, long oldch, long newrl,
                  long newcl) {
  (void)oldch;
  long nrow = oldrh - oldrl + 1;
  float **m =
      (float **)allocate(nrow + NR_END, sizeof(float *), "allocation failure in submatrix()");
  /* The new table has its own spare pointer, while the rows it will point to still belong to a. */
  m = (float **)offset(m, NR_END - newrl, sizeof(float *));
  /* Shifting by oldcl - newcl makes m[j][newcl] the same float as a[i][oldcl]: with oldcl = 3 and
     newcl = 1, m[j][1] is a[i][3]. Writes through either table show in the other, and a's data
     must outlive the view. */
  for (long i = oldrl, j = newrl; i <= oldrh; i++, j++)
    m[j] = (float *)offset(a[i], oldcl - newcl, sizeof(float));
  return m;
}

/* Lays a row table over the caller's contiguous, row-after-row buffer; no elements are copied. At
   least one row is required, since row nrl is set unconditionally. */
float **convert_matrix(float *a, long nrl, long nrh, long ncl, long nch) {
  long nrow = nrh - nrl + 1, ncol = nch - ncl + 1;
  float **m =
      (float **)allocate(nrow + NR_END, sizeof(float *), "allocation failure in convert_matrix()");
  m = (float **)offset(m, NR_END - nrl, sizeof(float *));
  /* No NR_END here: the caller's buffer has no spare element, so m[nrl][ncl] is a[0]. With 3
     columns, the next row starts at a[3]. */
  m[nrl] = (float *)offset(a, -ncl, sizeof(float));
  for (long i = 1, j = nrl + 1; i < nrow; i++, j++)
    m[j] = (float *)offset(m[j - 1], ncol, sizeof(float));
  return m;
}

/* Builds three blocks: plane pointers, row pointers and one contiguous run of floats. Element (i,
   j, k) lies ((i - nrl) * ncol + (j - ncl)) * ndep + (k - ndl) floats after the first, so code
   that needs a single run can start at &t[nrl][ncl][ndl]. */
float ***f3tensor(long nrl, long nrh, long ncl, long nch, long ndl, long ndh) {
  long nrow = nrh - nrl + 1, ncol = nch - ncl + 1, ndep = ndh - ndl + 1;
  float ***t =
      (float ***)allocate(nrow + NR_END, sizeof(float **), "allocation failure 1 in f3tensor()");
  t = (float ***)offset(t, NR_END - nrl, sizeof(float **));
  float **rows = (float **)allocate(nrow * ncol + NR_END, sizeof(float *),
                                    "allocation failure 2 in f3tensor()");
  t[nrl] = (float **)offset(rows, NR_END - ncl, sizeof(float *));
  float *data = (float *)allocate(nrow * ncol * ndep + NR_END, sizeof(float),
                                  "allocation failure 3 in f3tensor()");
  /* Only this first row pointer applies the depth shift; the others are stepped from it and
     inherit the offset. */
  t[nrl][ncl] = (float *)offset(data, NR_END - ndl, sizeof(float));
  for (long j = ncl + 1; j <= nch; j++)
    t[nrl][j] = (float *)offset(t[nrl][j - 1], ndep, sizeof(float));
  for (long i = nrl + 1; i <= nrh; i++) {
    /* Must come before the next line, which stores through t[i]. */
    t[i] = (float **)offset(t[i - 1], ncol, sizeof(float *));
    /* One plane further on: for a 2 x 3 x 4 tensor the second plane starts 12 floats after the
       first. */
    t[i][ncl] = (float *)offset(t[i - 1][ncl], ncol * ndep, sizeof(float));
    for (long j = ncl + 1; j <= nch; j++)
      t[i][j] = (float *)offset(t[i][j - 1], ndep, sizeof(float));
  }
  return t;
}

/* The upper bound is not needed, because the block address follows from the lower bound alone. */
#define SPARE_FREE_VECTOR(name, type)                                                              \
  void name(type *v, long nl, long nh) {                                                           \
    (void)nh;                                                                                      \
    free(block_of(v, nl, sizeof(type)));                                                           \
  }

SPARE_FREE_VECTOR(free_vector, float)
SPARE_FREE_VECTOR(free_ivector, int)
SPARE_FREE_VECTOR(free_cvector, unsigned char)
SPARE_FREE_VECTOR(free_lvector, long)
SPARE_FREE_VECTOR(free_dvector, double)

#define SPARE_FREE_MATRIX(name, type)                                                              \
  void name(type **m, long nrl, long nrh, long ncl, long nch) {                                    \
    (void)nrh;                                                                                     \
    (void)nch;                                                                                     \
    free(block_of(m[nrl], ncl, sizeof(type)));                                                     \
    free(block_of(m, nrl, sizeof(type *)));                                                        \
  }

SPARE_FREE_MATRIX(free_matrix, float)
SPARE_FREE_MATRIX(free_dmatrix, double)
SPARE_FREE_MATRIX(free_imatrix, int)

/* Row tables over shared data: only the table is freed. */
void free_submatrix(float **b, long nrl, long nrh, long ncl, long nch) {
  (void)nrh, (void)ncl, (void)nch;
  /* Here nrl is the newrl passed to submatrix, not the row bound of the source matrix. */
  free(block_of(b, nrl, sizeof(float *)));
}

void free_convert_matrix(float **b, long nrl, long nrh, long ncl, long nch) {
  (void)nrh, (void)ncl, (void)nch;
  /* The table's entries are not read, so the caller may release the underlying buffer before or
     after this call. */
  free(block_of(b, nrl, sizeof(float *)));
}

void free_f3tensor(float ***t, long nrl, long nrh, long ncl, long nch, long ndl, long ndh) {
  (void)nrh, (void)nch, (void)ndh;
  /* Innermost block first: its address is read through the row table, whose own address is read
     through the plane table. */
  free(block_of(t[nrl][ncl], ndl, sizeof(float)));
  free(block_of(t[nrl], ncl, sizeof(float *)));
  free(block_of(t, nrl, sizeof(float **)));
}
