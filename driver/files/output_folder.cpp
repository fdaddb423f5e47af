#include "driver/files/output_folder.hpp"

#include <filesystem>
#include <system_error>

#include "driver/base/file_errors.hpp"
#include "driver/base/run_errors.hpp"

namespace galevox {

namespace fs = std::filesystem;

OutputFolder::OutputFolder(const std::string &folder) {
  if (folder.empty())
    return;
  std::error_code error;
  for (fs::path path = fs::absolute(folder, error); !path.empty() && !fs::exists(path, error);
       path = path.parent_path())
    created_.push_back(path.string());
  fs::create_directories(folder, error);
  if (error) {
    created_.clear();
    throw FileError(fileErrorMessage(error.value()), folder);
  }
}

OutputFolder::~OutputFolder() {
  std::error_code error;
  for (const std::string &path : created_)
    if (!fs::remove(path, error)) // removes only an empty folder
      break;
}

} // namespace galevox
