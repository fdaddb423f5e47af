// Interrupts while a box is being published: a signal that reaches any thread
// during a hold waits for the hold to end, and then removes the run's files
// and ends the process as the signal would.
#include "driver/base/interrupt_cleanup.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <future>
#include <string>
#include <thread>

#include "temp_folder.hpp"

namespace {

using galevox::rememberPath;
using galevox::SignalsHeld;

void createFile(const std::string &path) {
  std::FILE *file = std::fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
}

bool exists(const std::string &path) {
  return access(path.c_str(), F_OK) == 0;
}

// Exit codes of the child that show what went wrong instead of the signal.
constexpr int kRemovedDuringTheHold = 3, kSurvivedTheHold = 4;

TEST(SignalsHeldDeathTest, ASignalOnAnotherThreadWaitsForTheEndOfTheHold) {
  TempFolder folder;
  const std::string path = folder.file("box_u.bin.tmp");
  const std::string heldToTheEnd = folder.file("held to the end");
  EXPECT_EXIT(
      {
        createFile(path);
        rememberPath(path);
        // A thread started before the hold takes signals, as the library's
        // pool does; it is signalled while this thread holds.
        std::promise<void> holding;
        std::thread other([&holding] {
          holding.get_future().wait();
          pthread_kill(pthread_self(), SIGINT);
        });
        {
          const SignalsHeld held;
          holding.set_value();
          other.join();
          if (!exists(path))
            _exit(kRemovedDuringTheHold);
          createFile(heldToTheEnd); // the signal did not end the process meanwhile
        }
        _exit(kSurvivedTheHold);
      },
      testing::KilledBySignal(SIGINT), "");
  EXPECT_TRUE(exists(heldToTheEnd));
  EXPECT_FALSE(exists(path));
}

TEST(SignalsHeldDeathTest, WithoutAHoldASignalRemovesTheFilesAtOnce) {
  TempFolder folder;
  const std::string path = folder.file("box_u.bin.tmp");
  EXPECT_EXIT(
      {
        createFile(path);
        rememberPath(path);
        std::thread other([] { pthread_kill(pthread_self(), SIGTERM); });
        other.join();
        _exit(kSurvivedTheHold);
      },
      testing::KilledBySignal(SIGTERM), "");
  EXPECT_FALSE(exists(path));
}

} // namespace
