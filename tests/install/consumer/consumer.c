/* A program outside the project that finds Brisolt through its installed package. */
#include <brisolt/brisolt.h>

#include <stdio.h>
#include <string.h>

int main(void) {
  char version[255];
  get_version(version);
  float data[12 * 2 * 1 * 1];
  DoTheSimulationP(2, 1, 1, true, 3, data, 2.0f, 1.0f, 1.0f, 1.0f, 40.0f, 3.0f);
  if (strcmp(version, "1.5") != 0)
    return 1;
  printf("consumer ok\n");
  return 0;
}
