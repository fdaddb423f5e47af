// Every driver error reaches every tool with one status and one text.
#include "driver/run/error_status.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>

namespace {

// One kind of driver error with the status and text expected for it. In this table a refused input
// or wrong box files give status 2 and every other kind gives 1.
struct ErrorCase {
  const char *name;
  // Throws when called, so the exception is raised inside the test's try block and not while the
  // table is built.
  std::function<void()> raise;
  int status;
  const char *message;
};

void PrintTo(const ErrorCase &c, std::ostream *os) {
  *os << c.name;
}

const ErrorCase kErrorCases[] = {
    {"RefusedInput",
     [] {
       // The message is made of pieces, and a field among them is named by the caller:
       // argumentName turns HubSpeed into "speed=" and HubHeight into "height=", giving "speed=:
       // give it with height=".
       throw galevox::InputError(galevox::RunField::HubSpeed,
                                 {"give it with ", galevox::RunField::HubHeight});
     },
     2, "speed=: give it with height="},
    {"WrongBoxFiles", [] { throw galevox::BoxReadError("x_u.txt: not an info file"); }, 2,
     "x_u.txt: not an info file"},
    {"Folder", [] { throw galevox::FolderError("Access denied", "/root/out"); }, 1,
     "cannot create the folder /root/out: Access denied"},
    {"Lock", [] { throw galevox::LockError("another run is writing this file now", "x_u.bin"); }, 1,
     "x_u.bin: another run is writing this file now"},
    {"File", [] { throw galevox::FileError("Disk Full", "x_u.bin", 28); }, 1,
     "cannot write x_u.bin: Disk Full"},
    {"UnreadableBoxFile",
     [] {
       // The number 2 is neither the expected status, which is 1, nor part of the text; only the
       // reason appears, in parentheses.
       throw galevox::BoxFileError("x_u.txt", "cannot open the info file", 2,
                                   "No such file or directory");
     },
     1, "x_u.txt: cannot open the info file (No such file or directory)"},
    {"Unpublishable", [] { throw galevox::BoxValueError("the box has no variance"); }, 1,
     "the box has no variance"},
    {"Memory", [] { throw galevox::MemoryError("cannot allocate the box buffer"); }, 1,
     "cannot allocate the box buffer"},
    {"BadAlloc", [] { throw std::bad_alloc(); }, 1, "not enough memory: an allocation failed"},
    {"Other", [] { throw std::runtime_error("went wrong"); }, 1, "went wrong"},
    {"NotAnException", [] { throw 7; }, 1, "unexpected error"},
};

class ErrorStatusTest : public testing::TestWithParam<ErrorCase> {};

// A front end's names for the inputs of its messages.
std::string argumentName(galevox::RunField field) {
  // Two names are enough because the table uses no fields but these two.
  return field == galevox::RunField::HubSpeed ? "speed=" : "height=";
}

TEST_P(ErrorStatusTest, GivesTheStatusAndTextOfEveryTool) {
  galevox::ErrorStatus status;
  try {
    GetParam().raise();
    // FAIL() returns from the test body, so the comparisons below never read a status that was not
    // set.
    FAIL() << "nothing was thrown";
  } catch (...) {
    // This must run inside the handler, where the exception is still current; a thrown int gets
    // here too. The callback words input errors only.
    status = galevox::currentErrorStatus([](const galevox::InputError &e) {
      return argumentName(e.field()) + ": " + e.message(argumentName);
    });
  }
  EXPECT_EQ(status.status, GetParam().status);
  EXPECT_EQ(status.message, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Errors, ErrorStatusTest, testing::ValuesIn(kErrorCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
