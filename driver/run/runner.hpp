// The one way a front end runs boxes. A Runner holds what a run owns: its
// output folder, the library's thread count, the box buffer, the progress
// callback and the parameter echo; it runs each box into its buffer and
// times its outcome. The command line (a run, a batch, `cases`,
// `constrain`), the Python package (generate, Box.constrain, Box.save,
// CaseSet.run), galevox-mpi (its batches, its sets, and its box spread over
// the ranks through withHooks) and the window enter here; failures that end
// a run are the driver's errors, which a front end reports through
// driver/run/error_status.hpp.
#ifndef GALEVOX_DRIVER_RUN_RUNNER_HPP
#define GALEVOX_DRIVER_RUN_RUNNER_HPP

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver/box/box.hpp"
#include "driver/box/box_constraints.hpp"
#include "driver/box/box_request.hpp"
#include "driver/box/box_view.hpp"
#include "driver/box/run_parameters.hpp"
#include "driver/library/box_buffer.hpp"
#include "driver/run/library_hooks.hpp"

namespace galevox {

class OutputFolder;

struct RunSetup {
  // Created with the runner (FolderError), taken away again unless the run
  // keeps it (keepFolder) and only while it is empty; none for a box that
  // stays in memory. "" is the current folder.
  std::optional<std::string> folder;
  // The library's thread count, set for each allocation (the memory need
  // depends on it) and synthesis; 0: BRISOLT_THREADS or all cores.
  int threads = 0;
  ProgressReport progress;     // the library's reports during each synthesis; empty: none
  std::string *echo = nullptr; // the library's parameter echo appended here; null: printed
};

// One box run and published.
struct BoxRun {
  std::string failure;        // "" or what failed: a box that cannot be scaled or encoded,
                              // a file that cannot be written
  BoxDescription description; // as recorded, constraints and scaling included
  double seconds = 0.0;       // synthesis and files
  bool succeeded() const { return failure.empty(); }
};

class Runner {
public:
  explicit Runner(const RunSetup &setup);
  ~Runner();
  Runner(const Runner &) = delete;
  Runner &operator=(const Runner &) = delete;

  // Allocates the buffer for boxes of up to `largest`'s counts, constrained
  // to `constraintLines` lines when above 0, at the run's thread count:
  // MemoryError, after the memory report, when it cannot be had. Boxes reuse
  // it.
  void allocate(const RunParameters &largest, std::int64_t constraintLines = 0);
  float *buffer() const { return buffer_.data.get(); }
  // The buffer, for a box that outlives the run (Python's); the runner has
  // none afterwards.
  BoxBuffer releaseBuffer() { return std::move(buffer_); }

  // Synthesises box p into the buffer and publishes its files as `request`
  // asks (runBox, driver/run/run_box.hpp), timed; what the publishing fails
  // with becomes the outcome's failure.
  BoxRun run(const RunParameters &p, const BoxRequest &request);

  // Publishes the files of a box made before, `box` (not the buffer), as
  // `request` asks. Throws what the files throw (FileError, BoxValueError).
  void publish(const RunParameters &p, const BoxRequest &request, const BoxView &box);

  // Synthesises box p into the buffer, conditioned on `lines` when there are
  // any, without files (synthesise): its largest residual (0 without lines).
  double synthesise(const RunParameters &p, const std::vector<ConstraintLine> &lines);
  // The same for a box that stays in memory as `request` describes it,
  // conditioned on its lines: its description with the largest residual
  // recorded.
  BoxDescription synthesiseInMemory(const RunParameters &p, const BoxRequest &request);

  // Calls `work` with the run's thread count, progress and echo installed,
  // as run() synthesises: for a box made another way (galevox-mpi's box in
  // parts over its ranks) or whose errors pass through (the window's).
  void withHooks(const std::function<void()> &work);

  // The run ended whole: its folder stays.
  void keepFolder();

private:
  RunSetup setup_;
  std::unique_ptr<OutputFolder> folder_;
  BoxBuffer buffer_;
};

// One box synthesised in a runner of its own (no folder, `threads` as a
// run's) and returned as its three delivered components, without files: the
// validation tool's boxes, a set's time probe. The echo goes to `echo` (null:
// printed). Throws MemoryError when the buffer cannot be allocated.
Box synthesiseBox(const RunParameters &p, int threads = 0, std::string *echo = nullptr);

// Runs `publish`, the scaling and files of a box: what they can fail with (a
// box that cannot be scaled or encoded, a file that cannot be written)
// becomes the returned text, which is empty when all went well.
std::string publishingFailure(const std::function<void()> &publish);

} // namespace galevox

#endif
