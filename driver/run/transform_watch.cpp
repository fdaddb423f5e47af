#include "driver/run/transform_watch.hpp"

namespace galevox {

TransformWatch::TransformWatch(std::function<void(int component)> finished)
    : finished_(std::move(finished)) {
  brisolt_get_progress(&frontEnd_, &frontEndUser_);
  brisolt_set_progress(report, this);
}

TransformWatch::~TransformWatch() {
  brisolt_set_progress(frontEnd_, frontEndUser_);
}

void TransformWatch::report(int stage, std::int64_t done, std::int64_t total, void *self) {
  const TransformWatch &watch = *static_cast<const TransformWatch *>(self);
  // The component first: a front end's display should not hold back its file.
  if (stage == BRISOLT_STAGE_TRANSFORM && done >= 1 && done <= 3)
    watch.finished_(static_cast<int>(done - 1));
  if (watch.frontEnd_ != nullptr)
    watch.frontEnd_(stage, done, total, watch.frontEndUser_);
}

} // namespace galevox
