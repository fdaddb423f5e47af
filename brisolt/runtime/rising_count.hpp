// A count that only rises, shared by the threads of one synthesis: a thread
// that needs it to reach a value sleeps until it does instead of spinning, so
// a waiting thread leaves its core to the others. A rise wakes only the
// sleepers whose value it reaches: the draws raise the count once per slab
// while every other thread may wait for a slab of its own, and waking them
// all at each rise cost the drawing thread most of its time on many cores.
#ifndef BRISOLT_RISING_COUNT_HPP
#define BRISOLT_RISING_COUNT_HPP

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace brisolt::detail {

class RisingCount {
public:
  // Sets the count to `value`, not below it, and wakes the waiters it satisfies.
  void raise(long value) {
    const std::lock_guard<std::mutex> lock(mutex_);
    value_.store(value, std::memory_order_release);
    wakeReached(value);
  }

  // Adds n and wakes the waiters it satisfies.
  void add(long n) {
    const std::lock_guard<std::mutex> lock(mutex_);
    wakeReached(value_.fetch_add(n, std::memory_order_release) + n);
  }

  long value() const { return value_.load(std::memory_order_acquire); }

  // Returns once the count is at least `target`.
  void waitFor(long target) {
    if (value_.load(std::memory_order_acquire) >= target)
      return;
    std::unique_lock<std::mutex> lock(mutex_);
    Sleeper self{target, sleepers_};
    sleepers_ = &self;
    self.woken.wait(lock, [&] { return value_.load(std::memory_order_acquire) >= target; });
    Sleeper **link = &sleepers_;
    while (*link != &self)
      link = &(*link)->next;
    *link = self.next;
  }

private:
  // A waiting thread, on its own stack, listed while it waits.
  struct Sleeper {
    long target;
    Sleeper *next;
    std::condition_variable woken{};
  };

  // Under the lock.
  void wakeReached(long value) {
    for (Sleeper *s = sleepers_; s != nullptr; s = s->next)
      if (s->target <= value)
        s->woken.notify_one();
  }

  std::atomic<long> value_{0};
  std::mutex mutex_;
  Sleeper *sleepers_ = nullptr;
};

} // namespace brisolt::detail

#endif
