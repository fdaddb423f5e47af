#include "driver/files/output_set.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "driver/base/file_errors.hpp"
#include "driver/base/interrupt_cleanup.hpp"
#include "driver/base/run_errors.hpp"
#include "driver/files/hidden_names.hpp"

namespace galevox {
namespace {

namespace fs = std::filesystem;

std::string folderOf(const std::string &name) {
  const fs::path folder = fs::path(name).parent_path();
  return folder.empty() ? "." : folder.string();
}

// The hidden stem of a temporary name ".STEM.PID.tmp", else nothing.
std::optional<std::string> temporaryOwner(const std::string &entry) {
  const std::string suffix = ".tmp";
  if (entry.size() <= 1 + suffix.size() || entry[0] != '.' ||
      entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) != 0)
    return std::nullopt;
  const std::string middle = entry.substr(1, entry.size() - 1 - suffix.size());
  const std::size_t dot = middle.rfind('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == middle.size() ||
      middle.find_first_not_of("0123456789", dot + 1) != std::string::npos)
    return std::nullopt;
  return middle.substr(0, dot);
}

void syncFolder(const std::string &folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return;
  fsync(fd);
  close(fd);
}

} // namespace

OutputSet::OutputSet(std::vector<std::string> finalNames, std::size_t describingFiles)
    : finalNames_(std::move(finalNames)), describingFiles_(describingFiles),
      temporaries_(finalNames_.size()) {
  std::set<std::string> folders;
  std::error_code error;
  for (const std::string &name : finalNames_)
    if (const fs::path folder = fs::path(name).parent_path();
        !folder.empty() && !fs::exists(folder, error))
      folders.insert(folder.string());
  // The last made first in the list, so first taken away: a later folder may
  // sit in one an earlier one made (a/b/c, then a/b/d), which empties only
  // once the later one is gone.
  for (const std::string &folder : folders)
    folders_.insert(folders_.begin(), std::make_unique<OutputFolder>(folder));
  std::vector<std::string> order = finalNames_;
  std::sort(order.begin(), order.end());
  try {
    for (const std::string &name : order)
      lockName(name);
  } catch (...) {
    releaseLocks();
    throw;
  }
  removeStaleTemporaries();
}

OutputSet::~OutputSet() {
  removeTemporaries();
  releaseLocks();
}

void OutputSet::lockName(const std::string &name) {
  Lock lock{hiddenName(name, ".lock")};
  lock.slot = rememberPath(lock.path);
  // A lock file that its holder removed between our open and our flock is no
  // longer the lock of this name: open the new one and try again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    lock.fd = open(lock.path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock.fd < 0) {
      const int errnum = errno;
      forgetPath(lock.slot);
      throw FileError(fileErrorMessage(errnum), name);
    }
    if (flock(lock.fd, LOCK_EX | LOCK_NB) != 0) {
      const int errnum = errno;
      close(lock.fd);
      forgetPath(lock.slot);
      if (errnum == EWOULDBLOCK)
        throw LockError("another run is writing this file now (lock " + lock.path + ")", name);
      throw FileError(fileErrorMessage(errnum), name);
    }
    struct stat held {
    }, linked{};
    if (fstat(lock.fd, &held) == 0 && stat(lock.path.c_str(), &linked) == 0 &&
        held.st_dev == linked.st_dev && held.st_ino == linked.st_ino) {
      locks_.push_back(lock);
      return;
    }
    close(lock.fd);
  }
  forgetPath(lock.slot);
  throw LockError("its lock file " + lock.path + " keeps being replaced", name);
}

void OutputSet::removeStaleTemporaries() {
  std::map<std::string, std::set<std::string>> namesByFolder;
  for (const std::string &name : finalNames_)
    namesByFolder[folderOf(name)].insert(hiddenStem(fs::path(name).filename().string()));
  for (const auto &[folder, names] : namesByFolder) {
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
      const std::optional<std::string> owner = temporaryOwner(entry->path().filename().string());
      if (owner && names.count(*owner) != 0)
        unlink(entry->path().c_str());
    }
  }
}

const std::string &OutputSet::temporaryName(std::size_t index) {
  Temporary &temporary = temporaries_.at(index);
  if (temporary.path.empty()) {
    temporary.path = hiddenName(finalNames_[index], "." + std::to_string(getpid()) + ".tmp");
    temporary.slot = rememberPath(temporary.path);
  }
  return temporary.path;
}

void OutputSet::commit() {
  const SignalsHeld held;
  // A folder in the way would fail its rename halfway through the set.
  for (const std::string &name : finalNames_) {
    struct stat existing {};
    if (stat(name.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode))
      throw FileError(fileErrorMessage(EISDIR), name);
  }
  const std::size_t firstDescribing = finalNames_.size() - describingFiles_;
  // Without its describing files an old box no longer looks complete while its
  // data files are being replaced.
  for (std::size_t i = firstDescribing; i < finalNames_.size(); ++i)
    if (unlink(finalNames_[i].c_str()) != 0 && errno != ENOENT)
      throw FileError(fileErrorMessage(errno), finalNames_[i]);
  std::set<std::string> folders;
  for (std::size_t i = 0; i < finalNames_.size(); ++i) {
    Temporary &temporary = temporaries_[i];
    if (std::rename(temporary.path.c_str(), finalNames_[i].c_str()) != 0)
      throw FileError(fileErrorMessage(errno), finalNames_[i]);
    forgetPath(temporary.slot);
    temporary = Temporary{};
    folders.insert(folderOf(finalNames_[i]));
  }
  for (const std::string &folder : folders)
    syncFolder(folder);
  for (const auto &created : folders_)
    created->keep();
}

void OutputSet::removeTemporaries() {
  for (Temporary &temporary : temporaries_)
    if (!temporary.path.empty()) {
      unlink(temporary.path.c_str());
      forgetPath(temporary.slot);
      temporary = Temporary{};
    }
}

void OutputSet::releaseLocks() {
  // Removed while still held, so that no other run can take a lock on a file
  // that is about to disappear (it checks that its lock file is still linked).
  for (Lock &lock : locks_) {
    unlink(lock.path.c_str());
    close(lock.fd);
    forgetPath(lock.slot);
  }
  locks_.clear();
}

} // namespace galevox
