// One progress line for a load-case set on standard error: boxes done of the
// total, the time since the start and an estimate of the time left. On a
// terminal one line is redrawn in place; otherwise a plain line per box.
#ifndef GALEVOX_CLI_SUPPORT_SET_PROGRESS_HPP
#define GALEVOX_CLI_SUPPORT_SET_PROGRESS_HPP

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

namespace galevox::cli {

class SetProgress {
public:
  SetProgress(std::FILE *out, bool terminal);
  ~SetProgress();
  SetProgress(const SetProgress &) = delete;
  SetProgress &operator=(const SetProgress &) = delete;

  // A box is done (`kept`: whole from an earlier run, which takes no time and
  // does not count towards the estimate).
  void boxDone(std::size_t done, std::size_t total, bool kept);

private:
  std::FILE *out_;
  bool terminal_;
  bool drawn_ = false;
  std::size_t made_ = 0; // boxes synthesised in this run
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// "1 h 02 min", "3 min 05 s", "12 s".
std::string durationText(double seconds);

} // namespace galevox::cli

#endif
