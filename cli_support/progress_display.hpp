// Shows the library's progress on standard error: a bar on a terminal,
// sparse plain lines otherwise.
#ifndef GALEVOX_CLI_PROGRESS_DISPLAY_HPP
#define GALEVOX_CLI_PROGRESS_DISPLAY_HPP

#include <cstdint>
#include <cstdio>

namespace galevox::cli {

class ProgressDisplay {
public:
  // Registers with the library for the lifetime of the object.
  ProgressDisplay(std::FILE *out, bool terminal);
  ~ProgressDisplay();
  ProgressDisplay(const ProgressDisplay &) = delete;
  ProgressDisplay &operator=(const ProgressDisplay &) = delete;

  void update(int stage, std::int64_t done, std::int64_t total);

private:
  std::FILE *out_;
  bool terminal_;
  int lastShown_ = -1; // percent of colouring last drawn or printed
};

} // namespace galevox::cli

#endif
