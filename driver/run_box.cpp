#include "run_box.hpp"

#include <brisolt/brisolt.h>

#include <string>

#include "box_buffer.hpp"
#include "box_file_set.hpp"
#include "box_view.hpp"
#include "file_errors.hpp"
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
  BoxRequest windowFiles;
  windowFiles.metadata = false;
  runBox(p, buffer, windowFiles);
}

BoxDescription runBox(const RunParameters &p, float *buffer, const BoxRequest &request) {
  // Locked before the synthesis, so that a second run on the same files
  // fails at once rather than after its synthesis.
  BoxFileSet files(p, request);
  BoxDescription description = request.description;
  runBox(p, buffer, [&](const RunParameters &run, float *filled) {
    if (request.scaling.method != ScalingRequest::Method::None)
      description.scaling = scaleBox(MutableBoxView::ofBuffer(run, filled), request.scaling);
    files.write(run, BoxView::ofBuffer(run, filled), description);
  });
  return description;
}

Box synthesiseBox(const RunParameters &p) {
  const BoxBuffer buffer = allocateBoxBuffer(p);
  Box box;
  runBox(p, buffer.data.get(), [&box](const RunParameters &run, float *filled) {
    box.parameters = run;
    for (int c = 0; c < 3; ++c)
      box.components[c] = componentValues(BoxView::ofBuffer(run, filled), c);
  });
  return box;
}

} // namespace galevox
