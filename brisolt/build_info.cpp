// Version text and build banner; the build settings come from CMake.
#include <cstdio>
#include <cstring>

#include "build_info.hpp"
#include "build_settings.h"

namespace {
// The static_assert below counts the terminating null: 71 asterisks make an array of 72.
constexpr char kRule[] = "***********************************************************************";
static_assert(sizeof(kRule) == 72, "the banner rules are 71 asterisks");
} // namespace

// strncpy zero-fills whatever the text leaves free, so buf needs room for 255 bytes however short
// the version is. A text of 255 characters or more would leave no terminating null.
void brisolt::copyVersionText(char *buf) {
  std::strncpy(buf, BRISOLT_VERSION_TEXT, 255);
}

// Three rules, four product lines and four build lines make the eleven lines the header promises.
void brisolt::printBuildBanner() {
  std::printf("%s\n", kRule);
  std::printf("*  Build information for %s\n", "Galevox");
  std::printf("*  %s\n", "Galevox for Kestrion");
  std::printf("*  GFORTRAN, version %s\n", BRISOLT_COMPILER_VERSION);
  std::printf("*  Linux\n");
  std::printf("%s\n", kRule);
  std::printf("*  GIT-TAG        = %s\n", BRISOLT_VERSION_TEXT);
  std::printf("*  BUILDER        = %s\n", BRISOLT_BUILDER);
  std::printf("*  COMPUTER_NAME  = %s\n", BRISOLT_COMPUTER_NAME);
  std::printf("*  BUILD_DATE     = %s\n", BRISOLT_BUILD_DATE);
  std::printf("%s\n", kRule);
}
