#include "driver/run/run_box.hpp"

#include <brisolt/brisolt.h>

#include <string>

#include "driver/base/file_errors.hpp"
#include "driver/box/box_view.hpp"
#include "driver/box/hub_sigma.hpp"
#include "driver/files/box_file_set.hpp"
#include "driver/library/box_buffer.hpp"
#include "driver/library/library_box.hpp"
#include "driver/library/library_failure.hpp"
#include "driver/run/box_constraint.hpp"
#include "driver/run/box_scaling.hpp"
#include "driver/run/transform_watch.hpp"

namespace galevox {

double synthesise(const RunParameters &p, float *buffer, const std::vector<ConstraintLine> &lines) {
  // Lines written so far go out before the library's echo, in order.
  writeStandardOutput(std::string());
  const LibraryFailureGuard guard(p);
  double largestResidual = 0.0;
  if (lines.empty()) {
    // Every front end reads the box a user asked for, the quarter of the buffer.
    const brisolt_box box = libraryBox(p);
    brisolt_simulate_box(&box, buffer);
  } else {
    largestResidual = constrainedSynthesis(p, buffer, lines);
  }
  writeStandardOutput(std::string()); // the library's echo, before the files
  if (!lines.empty())
    checkConstrainedBox(BoxView::ofBuffer(p, buffer), largestResidual);
  return largestResidual;
}

BoxRequest windowRequest() {
  BoxRequest windowFiles;
  windowFiles.metadata = false;
  return windowFiles;
}

void runBox(const RunParameters &p, float *buffer) {
  runBox(p, buffer, windowRequest());
}

BoxDescription runBox(const RunParameters &p, float *buffer, const BoxRequest &request) {
  // Locked before the synthesis, so that a second run on the same files
  // fails at once rather than after its synthesis.
  BoxFileSet files(p, request);
  const bool scaled = request.scaling.method != ScalingRequest::Method::None;
  double largestResidual = 0.0;
  if (scaled) {
    largestResidual = synthesise(p, buffer, request.constraintLines);
  } else {
    // Nothing changes a component once its transform is done (the scaling
    // would, after the synthesis): its file is written while the library
    // transforms the next ones.
    files.writeComponentsAhead(BoxView::ofBuffer(p, buffer));
    const TransformWatch watch([&files](int c) { files.componentFinal(c); });
    largestResidual = synthesise(p, buffer, request.constraintLines);
  }
  const BoxDescription description =
      finishBox(MutableBoxView::ofBuffer(p, buffer), request, largestResidual);
  files.write(p, BoxView::ofBuffer(p, buffer), description);
  return description;
}

BoxDescription finishBox(const MutableBoxView &box, const BoxRequest &request,
                         double largestResidual) {
  BoxDescription description = request.description;
  if (description.constraints)
    description.constraints->largestResidual = largestResidual;
  if (request.scaling.method != ScalingRequest::Method::None)
    description.scaling = scaleBox(box, request.scaling);
  if (request.statistics) {
    const BoxView finished = box.readOnly();
    description.statistics = BoxStatistics{componentSigmas(finished), hubSigma(finished, 0)};
  }
  return description;
}

} // namespace galevox
