/*
 * A single background thread encodes the three component files in order, each one after release()
 * has raised the shared count past its index. finish() releases them all and joins the thread
 * before it reads the results; the destructor asks it to stop and joins.
 */
#include "driver/files/component_writer.hpp"

#include <algorithm>

#include "driver/files/output_file.hpp"
#include "driver/formats/box_files.hpp"

namespace galevox {

ComponentWriter::ComponentWriter(const BoxView &box, std::array<ComponentTarget, 3> targets)
    : box_(box), targets_(std::move(targets)), thread_([this] { writeReleased(); }) {}

ComponentWriter::~ComponentWriter() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    abandoned_ = true;
  }
  releases_.notify_one();
  if (thread_.joinable())
    thread_.join();
}

void ComponentWriter::release(int c) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // max keeps the count from falling on a repeated or late release: after release(1) it is 2,
    // and release(0) leaves it there.
    released_ = std::max(released_, c + 1);
  }
  releases_.notify_one();
}

std::array<WrittenFile, 3> ComponentWriter::finish() {
  release(2);
  thread_.join();
  if (failure_)
    std::rethrow_exception(failure_);
  return written_;
}

void ComponentWriter::writeReleased() {
  for (int c = 0; c < 3; ++c) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      releases_.wait(lock, [&] { return released_ > c || abandoned_; });
      if (abandoned_)
        return;
    }
    try {
      written_[c] = writeEncodedFile(targets_[c].path, targets_[c].shownName,
                                     [&](ByteSink &file) { encodeComponentFile(file, box_, c); });
    } catch (...) {
      failure_ = std::current_exception(); // read by finish() after the join
      return;
    }
  }
}

} // namespace galevox
