// Shows the library's progress on standard error: a bar on a terminal,
// sparse plain lines otherwise.
#ifndef GALEVOX_CLI_PROGRESS_DISPLAY_HPP
#define GALEVOX_CLI_PROGRESS_DISPLAY_HPP

#include <cstdint>
#include <cstdio>

#include "driver/run/library_hooks.hpp"

namespace galevox::cli {

class ProgressDisplay {
public:
  ProgressDisplay(std::FILE *out, bool terminal);
  ProgressDisplay(const ProgressDisplay &) = delete;
  ProgressDisplay &operator=(const ProgressDisplay &) = delete;

  void update(int stage, std::int64_t done, std::int64_t total);

private:
  std::FILE *out_;
  bool terminal_;
  int lastShown_ = -1; // percent of colouring last drawn or printed
};

// The progress of a run on standard error, unless `show` is false: a bar on
// a terminal, plain lines otherwise. The display lives as long as the report.
ProgressReport progressOnStandardError(bool show);

} // namespace galevox::cli

#endif
