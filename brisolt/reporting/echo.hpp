// The one-line parameter echo of every simulation: to the handler a front end
// registered, or to standard output when there is none.
#ifndef BRISOLT_ECHO_HPP
#define BRISOLT_ECHO_HPP

#include "brisolt/brisolt.h"

namespace brisolt {

// The process-wide handler; NULL prints the line on standard output.
void setEchoHandler(brisolt_echo_fn handler, void *user);

// Formats the line as printf does and hands it on, line feed included.
[[gnu::format(printf, 1, 2)]] void echoLine(const char *format, ...);

} // namespace brisolt

#endif
