// Runs one of the project's programs the way a user's shell would, for
// end-to-end tests of its exit status and output.
#ifndef GALEVOX_TESTS_RUN_PROGRAM_HPP
#define GALEVOX_TESTS_RUN_PROGRAM_HPP

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "temp_folder.hpp"

struct ProgramResult {
  int status;
  std::string out, err;
};

// Runs program with shell-quoted arguments inside folder and collects its
// exit status, standard output and standard error.
inline ProgramResult runProgram(const std::string &program, const TempFolder &folder,
                                const std::string &arguments) {
  TempFolder streams;
  const std::string command = "cd '" + folder.path() + "' && '" + program + "' " + arguments +
                              " >'" + streams.file("out") + "' 2>'" + streams.file("err") + "'";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(streams.file("out")),
          readFile(streams.file("err"))};
}

#endif
