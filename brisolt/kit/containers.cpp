// Exact-size containers: blocks hold exactly the elements needed and the base
// pointer is the block address minus the lower bound. An exhausted heap ends
// the process through the fatal-error exit, as a memory failure with a
// message naming the allocation, so no table is ever handed out over a failed
// block.
#include "kit/containers.hpp"

#include <cstdint>
#include <cstdlib>

#include "kit/nrerror.h"

namespace {

// Base pointers lie outside their block for lower bounds other than 0; they
// are formed with integer address arithmetic so that forming them is defined.
template <typename T> T *shifted(T *p, long count) {
  return reinterpret_cast<T *>(reinterpret_cast<std::uintptr_t>(p) +
                               static_cast<std::uintptr_t>(count * static_cast<long>(sizeof(T))));
}

template <typename T> T *allocate(long count, const char *failure) {
  void *block = std::malloc(static_cast<std::size_t>(count) * sizeof(T));
  if (!block && count > 0)
    fatalError(BRISOLT_FAILURE_MEMORY, failure);
  return static_cast<T *>(block);
}

} // namespace

float *vector(long nl, long nh) {
  return shifted(allocate<float>(nh - nl + 1, "allocation failure in vector(long, long)"), -nl);
}

float **matrix(long nrl, long nrh, long ncl, long nch) {
  const long nrow = nrh - nrl + 1, ncol = nch - ncl + 1;
  float **m = shifted(
      allocate<float *>(nrow, "allocation failure 1 in matrix(long, long, long, long)"), -nrl);
  float *data =
      allocate<float>(nrow * ncol, "allocation failure 2 in matrix(long, long, long, long)");
  m[nrl] = shifted(data, -ncl);
  for (long i = nrl + 1; i <= nrh; i++)
    m[i] = shifted(m[i - 1], ncol);
  return m;
}

void free_vector(float *v, long nl, long /*nh*/) {
  std::free(shifted(v, nl));
}

void free_matrix(float **m, long nrl, long /*nrh*/, long ncl, long /*nch*/) {
  std::free(shifted(m[nrl], ncl));
  std::free(shifted(m, nrl));
}

float ***f3tensorK(long nrl, long nrh, long ncl, long nch, long ndl, long ndh, float *p) {
  const long nrow = nrh - nrl + 1, ncol = nch - ncl + 1, ndep = ndh - ndl + 1;
  float ***t = shifted(allocate<float **>(nrow, "allocation failure 1 in f3tensorK()"), -nrl);
  t[nrl] = shifted(allocate<float *>(nrow * ncol, "allocation failure 2 in f3tensorK()"), -ncl);
  t[nrl][ncl] = shifted(p, -ndl);
  for (long j = ncl + 1; j <= nch; j++)
    t[nrl][j] = shifted(t[nrl][j - 1], ndep);
  for (long i = nrl + 1; i <= nrh; i++) {
    t[i] = shifted(t[i - 1], ncol);
    t[i][ncl] = shifted(t[i - 1][ncl], ncol * ndep);
    for (long j = ncl + 1; j <= nch; j++)
      t[i][j] = shifted(t[i][j - 1], ndep);
  }
  return t;
}

void free_f3tensorK(float ***t, long nrl, long /*nrh*/, long ncl, long /*nch*/, long /*ndl*/,
                    long /*ndh*/) {
  std::free(shifted(t[nrl], ncl));
  std::free(shifted(t, nrl));
}
