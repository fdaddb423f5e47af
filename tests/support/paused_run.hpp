// A program run that waits at a test pause point (GALEVOX_TEST_PAUSE,
// driver/base/test_pause.hpp), so that a test interrupts it at a known point
// of its work instead of racing it.
#ifndef GALEVOX_TESTS_PAUSED_RUN_HPP
#define GALEVOX_TESTS_PAUSED_RUN_HPP

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "temp_folder.hpp"

class PausedRun {
public:
  // Starts `program` with `arguments` in `folder`, its standard output sent
  // to /dev/null; `pauses` is the value of GALEVOX_TEST_PAUSE ("file 3").
  PausedRun(const std::string &program, const TempFolder &folder, const std::string &pauses,
            const std::vector<std::string> &arguments)
      : paused_(pipes_.file("paused")) {
    mkfifo(paused_.c_str(), 0600);
    announcements_ = open(paused_.c_str(), O_RDWR | O_CLOEXEC); // never at its end
    int ends[2] = {-1, -1};
    if (pipe2(ends, O_CLOEXEC) != 0)
      return;
    child_ = fork();
    if (child_ == 0) {
      fcntl(ends[1], F_SETFD, 0); // held by the program: closed when it ends
      setenv("GALEVOX_TEST_PAUSE", pauses.c_str(), 1);
      setenv("GALEVOX_TEST_PAUSED", paused_.c_str(), 1);
      std::vector<char *> argv{const_cast<char *>(program.c_str())};
      for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
      argv.push_back(nullptr);
      if (chdir(folder.path().c_str()) != 0 || !std::freopen("/dev/null", "w", stdout))
        _exit(127);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    close(ends[1]);
    ended_ = ends[0];
  }
  ~PausedRun() {
    if (child_ > 0 && !waited_) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    close(announcements_);
    close(ended_);
  }
  PausedRun(const PausedRun &) = delete;
  PausedRun &operator=(const PausedRun &) = delete;

  // Waits until the program waits at a pause point (true), or has ended
  // without reaching one (false).
  bool paused() {
    pollfd fds[2] = {{announcements_, POLLIN, 0}, {ended_, POLLIN, 0}};
    while (poll(fds, 2, -1) < 0) {
    }
    if (!(fds[0].revents & POLLIN))
      return false;
    for (char c = 0; read(announcements_, &c, 1) == 1 && c != '\n';) {
    }
    return true;
  }

  // Sends `signal` to the paused program and returns its wait status.
  int end(int signal) {
    if (!waited_) {
      kill(child_, signal);
      waitpid(child_, &status_, 0);
      waited_ = true;
    }
    return status_;
  }

private:
  TempFolder pipes_;
  std::string paused_;
  int announcements_ = -1, ended_ = -1;
  pid_t child_ = -1;
  bool waited_ = false;
  int status_ = 0;
};

#endif
