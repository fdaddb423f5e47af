// Version text and build banner; the build settings come from CMake.
#ifndef BRISOLT_BUILD_INFO_HPP
#define BRISOLT_BUILD_INFO_HPP

namespace brisolt {

// Copies the version text into buf as exactly 255 bytes, zero-padded.
void copyVersionText(char *buf);

// Writes the eleven-line build banner to standard output.
void printBuildBanner();

} // namespace brisolt

#endif
