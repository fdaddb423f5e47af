/*
 * Runs boxes through one reusable buffer: allocate must come before run or synthesise, which both
 * install the thread count, progress and echo through withHooks for the length of the call. run
 * turns publishing failures into text in its outcome, while publish and synthesise let exceptions
 * through.
 */
#include "driver/run/runner.hpp"

#include <brisolt/brisolt.h>

#include <chrono>

#include "driver/base/run_errors.hpp"
#include "driver/files/box_file_set.hpp"
#include "driver/files/output_folder.hpp"
#include "driver/library/memory_need.hpp"
#include "driver/run/run_box.hpp"

namespace galevox {

// Exceptions of other types pass through to the caller.
std::string publishingFailure(const std::function<void()> &publish) {
  try {
    publish();
  } catch (const BoxValueError &e) {
    return e.what();
  } catch (const FileError &e) {
    return "cannot write " + e.describe();
  }
  return {};
}

Runner::Runner(const RunSetup &setup) : setup_(setup) {
  if (setup_.folder) {
    try {
      folder_ = std::make_unique<OutputFolder>(*setup_.folder);
    } catch (const FileError &e) {
      // Converted so that currentErrorStatus reports a folder that cannot be created, not a file
      // that cannot be written.
      throw FolderError(e.what(), e.path(), e.errnum());
    }
  }
}

// Defined here because the header only forward-declares OutputFolder, and unique_ptr needs the
// complete type to delete it.
Runner::~Runner() = default;

void Runner::allocate(const RunParameters &largest, std::int64_t constraintLines) {
  useThreads(setup_.threads);
  buffer_ = allocateBoxBuffer(largest, constraintLines);
}

void Runner::withHooks(const std::function<void()> &work) {
  useThreads(setup_.threads);
  // Both hooks are locals, so they come off in reverse order even when work throws.
  const ProgressInstalled progress(setup_.progress);
  const EchoKept echo(setup_.echo);
  work();
}

BoxRun Runner::run(const RunParameters &p, const BoxRequest &request) {
  BoxRun outcome;
  withHooks([&] {
    const auto start = std::chrono::steady_clock::now();
    // A throw from runBox skips the inner assignment, so a failed outcome keeps its default
    // description.
    outcome.failure =
        publishingFailure([&] { outcome.description = runBox(p, buffer(), request); });
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    outcome.seconds = seconds.count();
  });
  return outcome;
}

void Runner::publish(const RunParameters &p, const BoxRequest &request, const BoxView &box) {
  BoxFileSet files(p, request);
  files.write(p, box, request.description);
}

double Runner::synthesise(const RunParameters &p, const std::vector<ConstraintLine> &lines) {
  double largestResidual = 0.0;
  // Unqualified, the name would find this member, which hides the free function.
  withHooks([&] { largestResidual = galevox::synthesise(p, buffer(), lines); });
  return largestResidual;
}

Box synthesiseBox(const RunParameters &p, int threads, std::string *echo) {
  Runner runner({std::nullopt, threads, {}, echo});
  runner.allocate(p);
  runner.synthesise(p, {});
  Box box;
  box.parameters = p;
  const BoxView filled = BoxView::ofBuffer(p, runner.buffer());
  for (int c = 0; c < 3; ++c)
    box.components[c] = componentValues(filled, c);
  return box;
}

BoxDescription Runner::synthesiseInMemory(const RunParameters &p, const BoxRequest &request) {
  BoxDescription description = request.description;
  const double largestResidual = synthesise(p, request.constraintLines);
  // Only the residual is recorded; unlike finishBox, this does not act on request.scaling or
  // request.statistics.
  if (description.constraints)
    description.constraints->largestResidual = largestResidual;
  return description;
}

void Runner::keepFolder() {
  if (folder_)
    folder_->keep();
}

} // namespace galevox
