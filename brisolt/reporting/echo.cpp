// Process-wide echo handler: the library serves one run at a time.
#include "reporting/echo.hpp"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {
brisolt_echo_fn echoHandler = nullptr;
void *echoUser = nullptr;
} // namespace

void brisolt::setEchoHandler(brisolt_echo_fn handler, void *user) {
  echoHandler = handler;
  echoUser = user;
}

void brisolt::echoLine(const char *format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  if (echoHandler == nullptr) {
    std::vprintf(format, arguments);
    va_end(arguments);
    return;
  }
  std::va_list measuring;
  // Measuring uses up its list, so the original stays unread for the second pass.
  va_copy(measuring, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, measuring);
  va_end(measuring);
  // The extra byte holds the terminating NUL; if measuring fails, the handler gets an empty
  // string.
  std::vector<char> line(length < 0 ? 1 : static_cast<std::size_t>(length) + 1, '\0');
  std::vsnprintf(line.data(), line.size(), format, arguments);
  va_end(arguments);
  // The buffer dies on return, so a handler must copy any text it keeps.
  echoHandler(line.data(), echoUser);
}
