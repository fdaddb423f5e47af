/*
 * Keeps the CSV index of a load-case set and checks the boxes it refers to. SetIndexWriter holds
 * its locks from construction on, and each write() replaces the whole index through a temporary
 * file and a rename. readSetIndex() takes the text apart again, checking the header first and then
 * turning each record into a row. recordMetadata() and boxIsWhole() tie rows to the disk by
 * hashing files. The header, indexLine() and indexRow() share one column order and must change
 * together.
 */
#include "driver/files/set_index.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "driver/base/file_errors.hpp"
#include "driver/base/file_reading.hpp"
#include "driver/base/number_text.hpp"
#include "driver/base/run_errors.hpp"
#include "driver/base/sha256.hpp"
#include "driver/base/test_pause.hpp"
#include "driver/files/output_file.hpp"
#include "driver/files/output_set.hpp"
#include "driver/formats/csv_text.hpp"

namespace galevox {
namespace {

namespace fs = std::filesystem;

// 256 * 2^20 = 268,435,456 bytes, the size limit readSetIndex() passes on when it reads an index.
constexpr std::uint64_t kIndexLimit = 256u << 20;
// The fields indexLine() writes: 5 up to sigma1, 3 sigmas, 4 single values, 3 point counts, 3
// spacings and 2 for the metadata, 20 in all.
constexpr std::size_t kColumns = 20;

std::string number(double value) {
  return shortestText(value);
}

// Throws the same exception type as a wrong column count, which readSetIndex() turns into an error
// naming the line.
double real(const std::string &text) {
  long double value = 0.0L;
  if (!parseFloatText(text, value))
    throw std::invalid_argument(text);
  return static_cast<double>(value);
}

// The size and SHA-256 of a file, or nothing when it cannot be read whole.
std::optional<FileDigest> readableDigest(const std::string &path) {
  // Both read failures become an empty result, so callers treat an unreadable file as a mismatch
  // or a blank hash; other exceptions pass through.
  try {
    return fileDigest(path, "a file of the set");
  } catch (const BoxFileError &) {
  } catch (const BoxReadError &) {
  }
  return std::nullopt;
}

// One row as the index's line.
std::string indexLine(const SetIndexRow &r) {
  std::vector<std::string> fields = {r.name, r.set, number(r.hubSpeed), std::to_string(r.seed),
                                     number(r.sigma1)};
  for (const double sigma : r.sigma)
    fields.push_back(number(sigma));
  for (const double value : {r.sigmaUHub, r.tiHub, r.dt, r.duration})
    fields.push_back(number(value));
  for (const std::int64_t n : r.points)
    fields.push_back(std::to_string(n));
  for (const double d : r.spacing)
    fields.push_back(number(d));
  fields.push_back(r.metadata);
  fields.push_back(r.metadataSha256);
  return csvLine(fields);
}

// The row of a record's fields; throws std::invalid_argument (or what std::stoll
// throws) for fields that are not a row.
SetIndexRow indexRow(const std::vector<std::string> &c) {
  // Checked before any indexing, since the fixed positions below reach up to c[19].
  if (c.size() != kColumns)
    throw std::invalid_argument("columns");
  SetIndexRow r;
  r.name = c[0];
  r.set = c[1];
  r.hubSpeed = real(c[2]);
  r.seed = std::stoll(c[3]);
  r.sigma1 = real(c[4]);
  // The three-part values sit at consecutive positions: sigma at 5 to 7, points at 12 to 14,
  // spacing at 15 to 17.
  for (int k = 0; k < 3; ++k)
    r.sigma[k] = real(c[5 + k]);
  r.sigmaUHub = real(c[8]);
  r.tiHub = real(c[9]);
  r.dt = real(c[10]);
  r.duration = real(c[11]);
  for (int k = 0; k < 3; ++k)
    r.points[k] = std::stoll(c[12 + k]);
  for (int k = 0; k < 3; ++k)
    r.spacing[k] = real(c[15 + k]);
  r.metadata = c[18];
  r.metadataSha256 = c[19];
  return r;
}

} // namespace

const std::string &setIndexHeader() {
  static const std::string header =
      "name,set,hub_speed,seed,sigma1,sigma_u,sigma_v,sigma_w,sigma_u_hub,ti_hub,dt,duration,"
      "nx,ny,nz,dx,dy,dz,metadata,metadata_sha256";
  return header;
}

bool isSetIndex(const std::string &path) {
  std::ifstream in(path);
  std::string first;
  // getline strips only the newline, so the rest of the line must equal the header byte for byte.
  // A file that cannot be opened, or an empty one, gives false.
  return in && std::getline(in, first) && first == setIndexHeader();
}

// The members are built in declaration order, and that order counts: OutputSet creates a missing
// folder, which FolderLock must then be able to open. If the folder lock fails, published_ is
// destroyed again and takes its lock file and any empty folder it made with it. The lambda only
// rewords LockError; its result is built in place, as OutputSet cannot be copied.
SetIndexWriter::SetIndexWriter(const std::string &path)
    : path_(path), published_([&path] {
        try {
          return OutputSet({path}, 0);
        } catch (const LockError &) {
          throw LockError("another run is making this load-case set now; let it finish, or give "
                          "another folder",
                          path);
        }
      }()),
      folder_(path) {}

SetIndexWriter::FolderLock::FolderLock(const std::string &index) {
  const std::filesystem::path parent = std::filesystem::path(index).parent_path();
  const std::string folder = parent.empty() ? std::string(".") : parent.string();
  // The lock sits on the directory itself, so it needs no lock file of its own.
  fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0)
    throw FileError(fileErrorMessage(errno), folder);
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    // errno is saved before close can change it, and the descriptor is closed by hand because the
    // destructor does not run when a constructor throws.
    const int errnum = errno;
    close(fd_);
    if (errnum == EWOULDBLOCK)
      throw LockError("another run is making a load-case set in this folder now; let it "
                      "finish, or give another folder",
                      folder);
    throw FileError(fileErrorMessage(errnum), folder);
  }
}

SetIndexWriter::FolderLock::~FolderLock() {
  close(fd_); // releases the lock
}

void SetIndexWriter::write(const std::vector<SetIndexRow> &rows) {
  // Can be called repeatedly: commit() clears the temporary's entry, so the next call starts a
  // fresh one, while the locks stay held. If anything throws before the rename, the previous index
  // is still in place.
  OutputFile file(published_.temporaryName(0), path_);
  file.writeLine(setIndexHeader());
  for (const SetIndexRow &row : rows)
    file.writeLine(indexLine(row));
  // Must come before commit(), which renames only files that are complete and closed.
  file.close();
  published_.commit();
  testPausePoint("index");
}

std::vector<SetIndexRow> readSetIndex(const std::string &path) {
  const std::string text = readSmallFile(path, "the set's index", kIndexLimit);
  const std::string notIndex = path + ": not the index of a load-case set";
  std::vector<CsvRecord> records;
  try {
    records = csvRecords(text);
  } catch (const std::invalid_argument &e) {
    throw BoxReadError(notIndex + " (" + e.what() + ")");
  }
  // The emptiness test guards front(). The parsed fields are joined again for the comparison, so
  // it is the columns that are compared and not the raw line.
  if (records.empty() || csvLine(records.front().fields) != setIndexHeader())
    throw BoxReadError(notIndex + " (its first line is not \"" + setIndexHeader() + "\")");
  std::vector<SetIndexRow> rows;
  // Starts at 1 to skip the header; an index with nothing but a header gives no rows.
  for (std::size_t at = 1; at < records.size(); ++at) {
    try {
      rows.push_back(indexRow(records[at].fields));
    } catch (const std::exception &) {
      // Also covers numbers out of range for std::stoll; one bad row rejects the whole index.
      throw BoxReadError(formatInCLocale("%s line %d: not a row of a set's index (%s)",
                                         path.c_str(), records[at].line, setIndexHeader().c_str()));
    }
  }
  return rows;
}

void recordMetadata(SetIndexRow &row, const std::string &folder, const std::string &metadataPath) {
  // Both paths are made absolute first, since a relative and an absolute one have no lexical
  // relation. From /w, folder "out" and file "out/x/../b.json" become /w/out and /w/out/b.json,
  // which gives "b.json". Links are not resolved.
  row.metadata = fs::absolute(metadataPath)
                     .lexically_normal()
                     .lexically_relative(fs::absolute(folder).lexically_normal())
                     .string();
  const std::optional<FileDigest> digest = readableDigest(metadataPath);
  // An unreadable metadata file leaves the hash empty and raises no error here.
  row.metadataSha256 = digest ? digest->sha256 : std::string();
}

bool boxIsWhole(const BoxMetadata &metadata) {
  // A run writes plain files; a link (perhaps to a file outside the set's
  // folder, which may change) is not what it wrote.
  const auto plain = [](const std::string &name) {
    std::error_code error;
    // symlink_status looks at the link itself, not its target; a missing name is not a regular
    // file either and gives false.
    return std::filesystem::symlink_status(name, error).type() ==
           std::filesystem::file_type::regular;
  };
  if (!plain(metadata.path))
    return false;
  for (const auto &[role, file] : metadata.files) {
    if (!plain(file.name))
      return false;
    // Reads the whole file, so the cheap type check comes first and the first mismatch ends the
    // loop.
    const std::optional<FileDigest> digest = readableDigest(file.name);
    if (!digest || digest->sha256 != file.sha256 || digest->bytes != file.bytes)
      return false;
  }
  return true;
}

} // namespace galevox
