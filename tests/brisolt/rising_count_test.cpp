// The count the synthesis threads wait on: a waiter returns only once the
// count has reached its target, and every waiter is woken by the raise that
// reaches it, whatever the order in which the waiters arrived and leave.
#include "runtime/rising_count.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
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

TEST(RisingCountTest, WaitersForTheSameAndForEarlierTargetsAllReturn) {
  // Targets in every order, repeated, and some reached before their waiter
  // arrives: each sleeper leaves the list of sleepers on its own.
  const long targets[] = {7, 3, 7, 1, 9, 3, 0, 9, 5, 7};
  RisingCount count;
  count.raise(2);
  std::atomic<int> returned{0};
  std::vector<std::thread> waiters;
  for (long target : targets)
    waiters.emplace_back([&, target] {
      count.waitFor(target);
      returned.fetch_add(1);
    });
  for (long v = 3; v <= 9; v++)
    count.raise(v);
  for (std::thread &t : waiters)
    t.join();
  EXPECT_EQ(returned.load(), (int)std::size(targets));
}

} // namespace
