// Publishes the files of one box all together or not at all. Each file is
// written under a temporary name in its own folder, and only when all are
// complete and synced are they renamed into place, the files that describe
// the set (info, metadata) last. For the whole life of the set an advisory
// lock on every name keeps a second run off the same files; an interrupted or
// failed run removes its temporary files and leaves the previous box intact.
// Temporary files of these names that a run killed outright left behind are
// removed by the next set that takes their locks: their writer held them.
// Missing folders of the names are created, and removed again while still
// empty unless the set is published.
#ifndef GALEVOX_DRIVER_FILES_OUTPUT_SET_HPP
#define GALEVOX_DRIVER_FILES_OUTPUT_SET_HPP

#include <memory>
#include <string>
#include <vector>

#include "driver/files/output_folder.hpp"

namespace galevox {

class OutputSet {
public:
  // Locks every name at once, in a fixed order; throws LockError naming the
  // file when another run holds one of them, FileError when a lock file
  // cannot be made or a folder created. `describingFiles` is how many names at the end of the
  // list describe the set: they are removed before and renamed after the others.
  OutputSet(std::vector<std::string> finalNames, std::size_t describingFiles);
  ~OutputSet();
  OutputSet(const OutputSet &) = delete;
  OutputSet &operator=(const OutputSet &) = delete;

  const std::vector<std::string> &finalNames() const { return finalNames_; }

  // The temporary name of file `index`, in the folder of its final name;
  // removed again unless commit() publishes it.
  const std::string &temporaryName(std::size_t index);

  // Renames every temporary file into place (all must have been written and
  // closed) and syncs the folders. Throws FileError naming the file.
  void commit();

private:
  struct Lock {
    std::string path;
    int fd = -1;
    int slot = -1;
  };
  struct Temporary {
    std::string path;
    int slot = -1;
  };

  void lockName(const std::string &name);
  void removeStaleTemporaries();
  void removeTemporaries();
  void releaseLocks();

  std::vector<std::unique_ptr<OutputFolder>> folders_; // created here, the last made first
  std::vector<std::string> finalNames_;
  std::size_t describingFiles_;
  std::vector<Temporary> temporaries_;
  std::vector<Lock> locks_;
};

} // namespace galevox

#endif
