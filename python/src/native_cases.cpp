/*
 * Plans a set of cases from a case file, lists and describes it, and runs it box by box into the
 * output folder. The plan is fixed by planCases, and the other methods read it. describe and run
 * both refuse re-entry, release the GIL and then take the library's turn; run takes the GIL back
 * for each report.
 */
#include "python/src/native_cases.hpp"

#include <exception>

#include "driver/box/run_parameters.hpp"
#include "driver/files/box_file_set.hpp"
#include "driver/inputs/case_file.hpp"
#include "driver/run/runner.hpp"
#include "driver/sets/case_set_run.hpp"
#include "python/src/library_turn.hpp"

namespace py = pybind11;

namespace galevox::python {
py::list NativeCaseSet::cases() const {
  py::list list;
  for (const PlannedCase &c : plan_.cases) {
    const RunParameters &p = c.plan.boxes.front();
    const std::array<float, 3> d = spacing(p);
    py::dict entry;
    entry["name"] = c.name;
    entry["set"] = c.set;
    entry["hub_speed"] = c.hubSpeed;
    entry["seed"] = p.seed;
    // Dereferenced without a test, so each planned case must carry a design standard.
    entry["sigma1"] = c.plan.request.description.designStandard->sigma1;
    entry["shape"] = py::make_tuple(p.pointsLong, p.pointsWide, p.pointsHigh);
    entry["spacing"] = py::make_tuple(double(d[0]), double(d[1]), double(d[2]));
    // Time for the wind to cover one step along the box: a spacing of 2 at speed 10 gives 0.2.
    entry["dt"] = double(d[0]) / c.hubSpeed;
    entry["duration"] = c.duration;
    entry["metadata"] = stemOf(p.fileNames[0]) + ".json";
    list.append(entry);
  }
  return list;
}

std::string NativeCaseSet::describe() const {
  LibraryTurn::refuseReentry("str(CaseSet)");
  double seconds = 0.0;
  {
    const py::gil_scoped_release release;
    const LibraryTurn turn;
    seconds = estimatedSeconds(plan_);
  }
  return describeCaseSet(plan_, seconds);
}

py::list NativeCaseSet::warnings() const {
  py::list list;
  for (const std::string &warning : plan_.warnings)
    list.append(warning);
  return list;
}

namespace {

// Thrown from the report of a finished box to stop the set there: the index
// written before the report lists exactly the finished boxes.
struct SetStopped {};

} // namespace

std::string NativeCaseSet::run(bool resume, bool overwrite, int threads, const py::object &report) {
  LibraryTurn::refuseReentry("CaseSet.run");
  const CaseSetOptions options{resume, overwrite};
  // Checked before the large allocation, so a refused folder costs nothing.
  checkSetFolder(plan_, options);
  std::exception_ptr failure; // the callback's exception or a pending signal's (Ctrl-C)
  std::string echo, stopped;
  {
    const py::gil_scoped_release release;
    const LibraryTurn turn;
    Runner runner({plan_.outDir, threads, {}, &echo});
    // One buffer, sized for the largest box, serves the whole set.
    runner.allocate(largestBox(plan_));
    try {
      stopped = runCaseSet(plan_, options, runner, [&](const CaseReport &done) {
        const py::gil_scoped_acquire gil;
        try {
          if (!report.is_none())
            report(done.done, done.total, done.line);
          // Looked at after each finished box, so Ctrl-C stops the set between boxes.
          if (PyErr_CheckSignals() != 0)
            throw py::error_already_set();
        } catch (...) {
          failure = std::current_exception();
          throw SetStopped{};
        }
      });
    } catch (const SetStopped &) {
    }
    // Also true after SetStopped, since the assignment never took place; the finished boxes then
    // stay.
    if (stopped.empty()) // else the folder goes again if it was made and stayed empty
      runner.keepFolder();
  }
  if (failure)
    std::rethrow_exception(failure);
  if (!stopped.empty())
    throw std::runtime_error(stopped);
  return echo;
}

std::shared_ptr<NativeCaseSet> planCases(const std::string &path, const std::string &outDir,
                                         const std::string &command) {
  return std::make_shared<NativeCaseSet>(planCaseSet(readCaseFile(path), outDir, command));
}

} // namespace galevox::python
