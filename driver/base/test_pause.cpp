#include "driver/base/test_pause.hpp"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <utility>

namespace galevox {
namespace {

struct Pauses {
  std::set<std::pair<std::string, long>> at; // (point, count) to stop at
  std::map<std::string, long> passes;
  std::mutex mutex; // files may be finished on several threads
};

Pauses &pauses() {
  static Pauses *const p = [] {
    auto *made = new Pauses; // lives to the end: a signal may end the process at any time
    if (const char *list = std::getenv("GALEVOX_TEST_PAUSE")) {
      std::istringstream in(list);
      for (std::string pair; std::getline(in, pair, ',');) {
        std::istringstream words(pair);
        std::string point;
        long count = 0;
        if (words >> point >> count)
          made->at.insert({point, count});
      }
    }
    return made;
  }();
  return *p;
}

// Announces the pause on `path` and waits for the release on PATH.PID.
void pauseAt(const std::string &point, long count) {
  const char *path = std::getenv("GALEVOX_TEST_PAUSED");
  if (path == nullptr)
    return;
  const std::string release = std::string(path) + "." + std::to_string(getpid());
  const std::string line =
      point + " " + std::to_string(count) + " " + std::to_string(getpid()) + "\n";
  mkfifo(release.c_str(), 0600);
  const int out = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (out < 0)
    return;
  (void)!write(out, line.data(), line.size());
  close(out);
  int in = -1;
  while ((in = open(release.c_str(), O_RDONLY | O_CLOEXEC)) < 0 && errno == EINTR) {
  }
  if (in >= 0) {
    char byte = 0;
    for (ssize_t got = 1; got > 0 || (got < 0 && errno == EINTR);)
      got = read(in, &byte, 1);
    close(in);
  }
  unlink(release.c_str());
}

} // namespace

void testPausePoint(const char *point) {
  Pauses &p = pauses();
  if (p.at.empty())
    return;
  const std::lock_guard<std::mutex> lock(p.mutex);
  const long count = ++p.passes[point];
  if (p.at.count({point, count}) == 0)
    return;
  pauseAt(point, count);
}

} // namespace galevox
