// A load-case set for Python: the plan the command line's `cases` makes from
// a TOML file, its cases as dicts, the dry run's table, and the run.
#ifndef GALEVOX_PYTHON_NATIVE_CASES_HPP
#define GALEVOX_PYTHON_NATIVE_CASES_HPP

#include <pybind11/pybind11.h>

#include <memory>
#include <string>

#include "driver/sets/case_set.hpp"

namespace galevox::python {

class NativeCaseSet {
public:
  explicit NativeCaseSet(CaseSetPlan plan) : plan_(std::move(plan)) {}

  // Every case: name, set, hub_speed, seed, sigma1, shape, spacing, dt,
  // duration, metadata (the file its box will have).
  pybind11::list cases() const;
  // The table with the time estimate, which runs the library in its turn.
  std::string describe() const;
  const std::string &indexFile() const { return plan_.indexFile; }
  pybind11::list warnings() const;

  // Runs the set as `galevox cases` does (folder checks, --resume,
  // --overwrite), with the GIL released; `report(done, total, line)` is
  // called after each box on the calling thread. Returns the library's echo
  // lines. Raises what the command line exits 2 for as ValueError, a box that
  // failed as RuntimeError naming it, after which the index lists the boxes
  // finished before it. An exception from `report`, or a signal pending after
  // a box (Ctrl-C), stops the set after that box and is raised.
  std::string run(bool resume, bool overwrite, int threads, const pybind11::object &report);

private:
  CaseSetPlan plan_;
};

// Plans the load-case file at `path` with its boxes in `outDir`.
std::shared_ptr<NativeCaseSet> planCases(const std::string &path, const std::string &outDir,
                                         const std::string &command);

} // namespace galevox::python

#endif
