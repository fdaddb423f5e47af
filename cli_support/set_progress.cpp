/*
 * Formats durations and reports the boxes done in a set, one line per call, timed from the
 * construction of the object. The destructor ends a terminal line left open by an unfinished set.
 */
#include "cli_support/set_progress.hpp"

#include <cmath>

#include "driver/base/number_text.hpp"

namespace galevox::cli {

std::string durationText(double seconds) {
  // Rounding comes before the choice of unit, so 59.6 gives "1 min 00 s" and not "60 s".
  const long whole = std::lround(seconds);
  if (whole >= 3600)
    return formatInCLocale("%ld h %02ld min", whole / 3600, whole % 3600 / 60);
  if (whole >= 60)
    return formatInCLocale("%ld min %02ld s", whole / 60, whole % 60);
  return formatInCLocale("%ld s", whole);
}

SetProgress::SetProgress(std::FILE *out, bool terminal) : out_(out), terminal_(terminal) {}

SetProgress::~SetProgress() {
  if (drawn_)
    std::fputc('\n', out_);
}

void SetProgress::boxDone(std::size_t done, std::size_t total, bool kept) {
  if (!kept)
    ++made_;
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  std::string line =
      formatInCLocale("set: %zu/%zu boxes, %s elapsed", done, total, durationText(elapsed).c_str());
  // Time per box made here, times the boxes left: 4 made in 120 s with 6 to go gives "3 min 00 s".
  if (made_ > 0 && done < total)
    line += ", about " +
            durationText(elapsed / static_cast<double>(made_) * static_cast<double>(total - done)) +
            " left";
  if (terminal_) {
    // Padding to 72 columns covers the remains of a longer earlier line.
    std::fprintf(out_, "\r%-72s", line.c_str());
    drawn_ = done < total;
    if (!drawn_)
      std::fputc('\n', out_);
  } else {
    std::fprintf(out_, "%s\n", line.c_str());
  }
  std::fflush(out_);
}

} // namespace galevox::cli
