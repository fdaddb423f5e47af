// The library's one synthesis at a time, for every native call that runs it:
// its lock, refused to the thread that holds it (a progress callback).
#ifndef GALEVOX_PYTHON_LIBRARY_TURN_HPP
#define GALEVOX_PYTHON_LIBRARY_TURN_HPP

#include <pybind11/pybind11.h>

#include <mutex>
#include <string>

namespace galevox::python {

// The library is not re-entrant and its thread count and progress callback
// are global: one synthesis at a time in the process.
inline std::mutex &libraryMutex() {
  static std::mutex mutex;
  return mutex;
}

// Set while this thread holds the library. Progress callbacks run on this
// thread, so a generate they make would wait for the lock it holds itself.
inline thread_local bool holdingLibrary = false;

// The library's lock for one synthesis, refused to the thread that holds it.
class LibraryTurn {
public:
  LibraryTurn() : lock_(libraryMutex()) { holdingLibrary = true; }
  ~LibraryTurn() { holdingLibrary = false; }
  LibraryTurn(const LibraryTurn &) = delete;
  LibraryTurn &operator=(const LibraryTurn &) = delete;

  // `call` names what was called ("galevox.generate"); it waits for the
  // running synthesis, whose progress callback made the call.
  static void refuseReentry(const std::string &call) {
    if (!holdingLibrary)
      return;
    const std::string message =
        call +
        " was called during a synthesis on the same thread (from its progress callback); the "
        "library makes one box at a time, so call it after the running synthesis has returned";
    PyErr_SetString(PyExc_RuntimeError, message.c_str());
    throw pybind11::error_already_set();
  }

private:
  std::lock_guard<std::mutex> lock_;
};

} // namespace galevox::python

#endif
