#include "run_box.hpp"

#include <brisolt/brisolt.h>

#include <string>

#include "box_buffer.hpp"
#include "box_files.hpp"
#include "buffer_layout.hpp"
#include "library_failure.hpp"

namespace galevox {

void runBox(const RunParameters &p, float *buffer, const BoxOutput &output) {
  // Lines written so far go out before the library's echo, in order.
  writeStandardOutput(std::string());
  const LibraryFailureGuard guard(p);
  DoTheSimulationP(p.pointsLong, p.pointsWide, p.pointsHigh, p.highFrequencyCompensation, p.seed,
                   buffer, p.fieldLength, p.fieldWidth, p.fieldHeight, p.alphaEpsilon, p.L,
                   p.gamma);
  writeStandardOutput(std::string()); // the library's echo, before the files
  output(p, buffer);
}

void runBox(const RunParameters &p, float *buffer) {
  // Locked before the synthesis, so that a second run on the same files
  // fails at once rather than after its synthesis.
  OutputSet files(boxFileNames(p), 1);
  runBox(p, buffer, [&files](const RunParameters &run, const float *filled) {
    writeBoxFiles(run, filled, files);
  });
}

Box synthesiseBox(const RunParameters &p) {
  const BoxBuffer buffer = allocateBoxBuffer(p);
  Box box;
  runBox(p, buffer.data.get(), [&box](const RunParameters &run, const float *filled) {
    box.parameters = run;
    for (int c = 0; c < 3; ++c)
      box.components[c] = deliveredComponent(run, filled, c);
  });
  return box;
}

} // namespace galevox
