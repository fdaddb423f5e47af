// The folder a run writes into, created when missing. A run that fails or is
// interrupted takes away again the folders it created, as long as they are
// still empty, so such a run leaves nothing behind.
#ifndef GALEVOX_DRIVER_FILES_OUTPUT_FOLDER_HPP
#define GALEVOX_DRIVER_FILES_OUTPUT_FOLDER_HPP

#include <string>
#include <vector>

namespace galevox {

class OutputFolder {
public:
  // Creates `folder` and its missing parents (nothing for an empty name).
  // Throws FileError naming the folder.
  explicit OutputFolder(const std::string &folder);
  // Removes the created folders that are empty, unless keep() was called.
  ~OutputFolder();
  OutputFolder(const OutputFolder &) = delete;
  OutputFolder &operator=(const OutputFolder &) = delete;

  // The run succeeded: the folders stay.
  void keep();

private:
  void removeCreated();

  std::vector<std::string> created_; // innermost first
  std::vector<int> slots_;           // their registrations for an interruption
};

} // namespace galevox

#endif
