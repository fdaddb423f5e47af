// The index of a load-case set, <out-dir>/<case file's stem>.csv: one row per
// finished box, rewritten and published after every box, so that it always
// lists exactly the boxes that are whole. CSV as spreadsheets and Python's
// csv module read it (driver/files/csv_text.hpp), its first line the header
// below. Every row is made from the box's metadata file, never copied from an
// earlier index (driver/sets/case_box.hpp).
#ifndef GALEVOX_DRIVER_FILES_SET_INDEX_HPP
#define GALEVOX_DRIVER_FILES_SET_INDEX_HPP

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/box/box.hpp"
#include "driver/files/output_set.hpp"

namespace galevox {

struct SetIndexRow {
  std::string name, set;
  double hubSpeed = 0.0;
  std::int64_t seed = 0;
  double sigma1 = 0.0;
  std::array<double, 3> sigma{}; // of the box, after any scaling
  double sigmaUHub = 0.0;        // of u at the hub as InflowWind interpolates it
  double tiHub = 0.0;            // sigmaUHub / hub speed
  double dt = 0.0, duration = 0.0;
  std::array<std::int64_t, 3> points{};
  std::array<double, 3> spacing{};
  std::string metadata; // the box's metadata file, relative to the index's folder
  std::string metadataSha256;
};

// The header line: name,set,hub_speed,seed,sigma1,...
const std::string &setIndexHeader();

// Whether `path` is a set index: a file whose first line is the header.
bool isSetIndex(const std::string &path);

// The index of a set while a run makes it. The locks on the index's name and
// its folder, taken at construction and held for the run's whole life, keep
// a second run off the set and the folder: it throws LockError (naming the
// index or the folder) before it touches anything. write() publishes the rows under a temporary
// name and a rename. Both throw FileError naming the file.
class SetIndexWriter {
public:
  explicit SetIndexWriter(const std::string &path);
  void write(const std::vector<SetIndexRow> &rows);

private:
  // The lock on the index's folder, held with the index's: a set of another
  // load-case file in the same folder (whose boxes may have the same names)
  // stops as a second run of this one does.
  class FolderLock {
  public:
    explicit FolderLock(const std::string &index);
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

  private:
    int fd_ = -1;
  };

  std::string path_;
  OutputSet published_;
  FolderLock folder_;
};

// The rows of an index. Throws BoxReadError naming the file and line for a
// file that is not one, BoxFileError when it cannot be read.
std::vector<SetIndexRow> readSetIndex(const std::string &path);

// Records in `row` the box's metadata file `metadataPath`: its name relative
// to the index's folder `folder` and its SHA-256.
void recordMetadata(SetIndexRow &row, const std::string &folder, const std::string &metadataPath);

// Whether the metadata file and every file it lists are plain files (no links)
// and the listed ones have their recorded size and SHA-256.
bool boxIsWhole(const BoxMetadata &metadata);

} // namespace galevox

#endif
