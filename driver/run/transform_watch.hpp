// Hears, while the library runs, of each component whose inverse transform
// has finished (its values are then final), besides the progress callback a
// front end registered, which still receives every report.
#ifndef GALEVOX_DRIVER_RUN_TRANSFORM_WATCH_HPP
#define GALEVOX_DRIVER_RUN_TRANSFORM_WATCH_HPP

#include <brisolt/brisolt.h>

#include <cstdint>
#include <functional>

namespace galevox {

class TransformWatch {
public:
  // `finished(c)` runs on the library's calling thread for c = 0, 1, 2.
  explicit TransformWatch(std::function<void(int component)> finished);
  // Puts the front end's callback back.
  ~TransformWatch();
  TransformWatch(const TransformWatch &) = delete;
  TransformWatch &operator=(const TransformWatch &) = delete;

private:
  static void report(int stage, std::int64_t done, std::int64_t total, void *self);

  std::function<void(int)> finished_;
  brisolt_progress_fn frontEnd_ = nullptr;
  void *frontEndUser_ = nullptr;
};

} // namespace galevox

#endif
