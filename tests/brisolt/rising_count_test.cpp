// The count the synthesis threads wait on: a waiter returns only once the
// count has reached its target, and every waiter is woken by the raises.
#include "synthesis/rising_count.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using brisolt::detail::RisingCount;

TEST(RisingCountTest, WaitersReturnOnlyOnceTheirTargetIsReached) {
  constexpr long kSteps = 2000;
  RisingCount count;
  std::atomic<long> published{0}; // what the count has been raised to
  std::vector<long> seen(4, -1);
  std::vector<std::thread> waiters;
  for (std::size_t w = 0; w < seen.size(); w++)
    waiters.emplace_back([&, w] {
      const long target = (long)(w + 1) * kSteps / (long)seen.size();
      count.waitFor(target);
      seen[w] = published.load();
    });
  for (long v = 1; v <= kSteps; v++) {
    published.store(v);
    count.raise(v);
  }
  for (std::thread &t : waiters)
    t.join();
  for (std::size_t w = 0; w < seen.size(); w++)
    EXPECT_GE(seen[w], (long)(w + 1) * kSteps / (long)seen.size()) << "waiter " << w;
}

TEST(RisingCountTest, AddsFromSeveralThreadsWakeAWaiterForTheirSum) {
  constexpr int kThreads = 3, kAdds = 1000;
  RisingCount count;
  std::atomic<long> counted{0}; // raised just before each add
  std::vector<std::thread> adders;
  for (int t = 0; t < kThreads; t++)
    adders.emplace_back([&] {
      for (int n = 0; n < kAdds; n++) {
        counted.fetch_add(1);
        count.add(1);
      }
    });
  count.waitFor((long)kThreads * kAdds);
  EXPECT_EQ(counted.load(), (long)kThreads * kAdds);
  for (std::thread &t : adders)
    t.join();
}

} // namespace
