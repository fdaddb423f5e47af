// A count that only rises, shared by the threads of one synthesis: a thread
// that needs it to reach a value sleeps until it does instead of spinning, so
// a waiting thread leaves its core to the others.
#ifndef BRISOLT_RISING_COUNT_HPP
#define BRISOLT_RISING_COUNT_HPP

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace brisolt::detail {

class RisingCount {
public:
  // Sets the count to `value`, not below it, and wakes the waiters.
  void raise(long value) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      value_.store(value, std::memory_order_release);
    }
    reached_.notify_all();
  }

  // Adds n and wakes the waiters.
  void add(long n) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      value_.fetch_add(n, std::memory_order_release);
    }
    reached_.notify_all();
  }

  // Returns once the count is at least `target`.
  void waitFor(long target) {
    if (value_.load(std::memory_order_acquire) >= target)
      return;
    std::unique_lock<std::mutex> lock(mutex_);
    reached_.wait(lock, [&] { return value_.load(std::memory_order_acquire) >= target; });
  }

private:
  std::atomic<long> value_{0};
  std::mutex mutex_;
  std::condition_variable reached_;
};

} // namespace brisolt::detail

#endif
