// Writes the u, v, w files of a box on a thread of its own while the library
// is still making the box: component c is written as soon as its values are
// final (release(c)), so that writing one component overlaps the transform of
// the next instead of waiting for the whole box.
#ifndef GALEVOX_DRIVER_FILES_COMPONENT_WRITER_HPP
#define GALEVOX_DRIVER_FILES_COMPONENT_WRITER_HPP

#include <array>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "driver/box/box_view.hpp"
#include "driver/box/written_file.hpp"

namespace galevox {

// Where component c goes: its temporary path and the name errors show.
struct ComponentTarget {
  std::string path;
  std::string shownName;
};

class ComponentWriter {
public:
  // Starts the thread, which waits for the first release. Throws
  // std::system_error when no thread can be started.
  ComponentWriter(const BoxView &box, std::array<ComponentTarget, 3> targets);
  // Stops after the file in progress, if any: the set is being abandoned.
  ~ComponentWriter();
  ComponentWriter(const ComponentWriter &) = delete;
  ComponentWriter &operator=(const ComponentWriter &) = delete;

  // Components 0 to c hold their final values.
  void release(int c);

  // Releases every component, waits for the files and returns them as
  // writeEncodedFile reports them; rethrows the first failure, after which
  // no later component was written.
  std::array<WrittenFile, 3> finish();

private:
  void writeReleased();

  BoxView box_;
  std::array<ComponentTarget, 3> targets_;
  std::mutex mutex_;
  std::condition_variable releases_;
  int released_ = 0; // components whose values are final
  bool abandoned_ = false;
  std::array<WrittenFile, 3> written_;
  std::exception_ptr failure_;
  std::thread thread_; // last: starts once everything above is ready
};

} // namespace galevox

#endif
