// The batched square root for the x86-64 baseline (four float lanes, SSE2),
// and the choice of kernel for this processor: AVX-512 (sixteen lanes) before
// AVX2 (eight), about 1.8 times as fast on the processors that have both.
#include "colouring/msqrt3.hpp"

#include <mutex>

#include "colouring/kernels/msqrt3_kernel.hpp"
#include "kit/nrerror.h"

// Several threads may fail at once; the first ends the process, the others wait for it.
void brisolt::detail::squareRootDidNotConverge() {
  static std::mutex exitLock;
  exitLock.lock();
  nrerror("Too many iterations in routine jacobi");
}

void brisolt::detail::msqrt3(const matrix3 M[], matrix3 R[], int count, KernelChoice kernel) {
  if (usesAvx512(kernel))
    msqrt3Avx512(M, R, count);
  else if (usesAvx2(kernel))
    msqrt3Avx2(M, R, count);
  else
    SquareRoots<4>::run(M, R, count);
}
