/*
 * Turns progress calls into text on a stream. The factory wraps a display in a callback, and
 * update treats the colouring stage as a percentage and other stages as a count of finished
 * transforms. Both branches share lastShown_, which suppresses repeats of a percentage and returns
 * to -1 after the last transform, so that a new round starts afresh.
 */
#include "cli_support/progress_display.hpp"

#include <unistd.h>

#include <memory>
#include <string>

#include "brisolt/brisolt.h"

namespace galevox::cli {
namespace {

constexpr int kBarWidth = 30;
constexpr int kPlainStep = 25; // percent between plain lines

} // namespace

ProgressDisplay::ProgressDisplay(std::FILE *out, bool terminal) : out_(out), terminal_(terminal) {}

ProgressReport progressOnStandardError(bool show) {
  if (!show)
    return {};
  // The class cannot be copied, so the callback holds it by shared pointer; copies of the callback
  // share one lastShown_.
  const auto display = std::make_shared<ProgressDisplay>(stderr, isatty(fileno(stderr)) == 1);
  return [display](int stage, std::int64_t done, std::int64_t total) {
    display->update(stage, done, total);
  };
}

void ProgressDisplay::update(int stage, std::int64_t done, std::int64_t total) {
  if (stage == BRISOLT_STAGE_COLOURING) {
    const int percent = total > 0 ? static_cast<int>(100 * done / total) : 100;
    if (percent == lastShown_)
      return;
    if (terminal_) {
      const int filled = percent * kBarWidth / 100;
      std::fprintf(out_, "\r  colouring  [%s%s] %3d%%", std::string(filled, '#').c_str(),
                   std::string(kBarWidth - filled, '.').c_str(), percent);
    } else if (percent / kPlainStep != lastShown_ / kPlainStep || lastShown_ < 0) {
      // Prints on entering a new quarter: after 24, 26 prints because 26 / 25 differs from 24 /
      // 25, and 27 stays silent. The test for a negative lastShown_ is needed because -1 / 25 is
      // also 0.
      std::fprintf(out_, "colouring %d%%\n", percent);
    }
    lastShown_ = percent;
  } else {
    static const char *const kComponents[] = {"u", "v", "w"};
    // A count outside 1 to 3 falls back to u rather than index past the array.
    const char *component = kComponents[done >= 1 && done <= 3 ? done - 1 : 0];
    if (terminal_)
      std::fprintf(out_, "\r  transforms %lld/%lld (%s done)%*s", static_cast<long long>(done),
                   static_cast<long long>(total), component, kBarWidth, "");
    else
      std::fprintf(out_, "transform %s done (%lld/%lld)\n", component, static_cast<long long>(done),
                   static_cast<long long>(total));
    if (done == total) {
      if (terminal_)
        std::fprintf(out_, "\n");
      lastShown_ = -1;
    }
  }
  std::fflush(out_);
}

} // namespace galevox::cli
