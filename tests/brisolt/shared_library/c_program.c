/* A C program that uses Brisolt through its public header only. */
#include <brisolt/brisolt.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(void) {
  const int64_t nx = 8, ny = 4, nz = 4;
  float *data = malloc(sizeof(float) * 12 * nx * ny * nz);
  if (!data)
    return 2;
  DoTheSimulationP(nx, ny, nz, false, 7, data, 16.0f, 8.0f, 8.0f, 1.0f, 40.0f, 3.0f);
  double sum = 0.0, squares = 0.0;
  for (int64_t i = 0; i < 4 * nx * ny * nz; i++) {
    sum += data[i];
    squares += (double)data[i] * data[i];
  }
  char version[255];
  get_version(version);
  free(data);
  /* Zero mean and a non-trivial field in the u block of the doubled box. */
  if (fabs(sum) > 1e-3 * sqrt(squares) || squares <= 0.0 || strcmp(version, "1.5") != 0 ||
      LifeTimeModel != 2)
    return 1;
  printf("box ok\n");
  return 0;
}
