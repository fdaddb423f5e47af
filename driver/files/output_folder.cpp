/*
 * Walks up from the wanted folder to the nearest existing ancestor, records each missing level,
 * creates them and registers each for removal on interruption. Cleanup ends in keep(), which
 * empties both lists, so a later destructor finds nothing to remove.
 */
#include "driver/files/output_folder.hpp"

#include <filesystem>
#include <system_error>

#include "driver/base/file_errors.hpp"
#include "driver/base/interrupt_cleanup.hpp"
#include "driver/base/run_errors.hpp"

namespace galevox {

namespace fs = std::filesystem;

OutputFolder::OutputFolder(const std::string &folder) {
  if (folder.empty())
    return;
  std::error_code error;
  // With only /a present, /a/b/c records /a/b/c and then /a/b.
  for (fs::path path = fs::absolute(folder, error); !path.empty() && !fs::exists(path, error);
       path = path.parent_path())
    created_.push_back(path.string());
  fs::create_directories(folder, error);
  if (error) {
    created_.clear();
    throw FileError(fileErrorMessage(error.value()), folder);
  }
  // Outermost first: an interruption removes the later registrations first.
  try {
    for (auto path = created_.rbegin(); path != created_.rend(); ++path)
      slots_.push_back(rememberFolder(*path));
  } catch (...) {
    removeCreated();
    throw;
  }
}

OutputFolder::~OutputFolder() {
  removeCreated();
}

void OutputFolder::removeCreated() {
  std::error_code error;
  // Once one folder stays, its parents are not empty either.
  for (const std::string &path : created_)
    if (!fs::remove(path, error)) // removes only an empty folder
      break;
  keep();
}

void OutputFolder::keep() {
  for (const int slot : slots_)
    forgetPath(slot);
  slots_.clear();
  created_.clear();
}

} // namespace galevox
