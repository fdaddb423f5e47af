/*
 * Refuses a run whose output files could not be written as named, before any work is spent on it.
 * The typed component names are compared as text first, which gives the plainest messages. The
 * full list of planned files is then checked name by name and pair by pair, with names resolved to
 * the files they stand for. Last come the needs of the chosen formats. The first problem found is
 * thrown as an InputError carrying the field to change.
 */
#include "driver/files/box_file_checks.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "driver/base/name_text.hpp"
#include "driver/base/number_text.hpp"
#include "driver/base/run_errors.hpp"
#include "driver/files/box_file_set.hpp"
#include "driver/files/hidden_names.hpp"
#include "driver/formats/box_files.hpp"
#include "driver/formats/full_field.hpp"
#include "driver/formats/inflowwind_file.hpp"

namespace galevox {
namespace {

namespace fs = std::filesystem;

// Both arrays are indexed by component, in the order of p.fileNames.
constexpr const char *kComponentNames[3] = {"u", "v", "w"};
constexpr RunField kFileFields[3] = {RunField::FileU, RunField::FileV, RunField::FileW};

struct OutputName {
  std::string role; // "u file", ..., "info file"
  RunField field;
  std::string name;
};

// What makes two names one file: the canonical path, and for a file that
// exists already its device and inode (hard links, bind mounts).
struct Identity {
  // Compares names of files that do not exist yet, for which there is no inode.
  std::string canonical;
  std::optional<std::pair<dev_t, ino_t>> inode;
  bool isFolder = false;

  // Inodes count only when both files exist; two absent inodes are not a match, or any two new
  // files would seem the same.
  bool sameFileAs(const Identity &other) const {
    return canonical == other.canonical || (inode && other.inode && *inode == *other.inode);
  }
};

// Resolves a name without needing the file to exist: weakly_canonical follows links in the part of
// the path that does, and the rest is normalised as text. When resolving fails, the absolute path
// stands in, so this never throws for a file system error.
Identity identify(const std::string &name) {
  Identity identity;
  std::error_code error;
  const fs::path absolute = fs::absolute(name, error);
  const fs::path canonical = fs::weakly_canonical(absolute, error);
  identity.canonical = (error ? absolute : canonical).lexically_normal().string();
  struct stat status {};
  // stat follows symbolic links, so a link gets the inode of its target and a link to a folder
  // counts as a folder. On failure the inode stays empty and isFolder false.
  if (stat(name.c_str(), &status) == 0) {
    identity.inode = std::make_pair(status.st_dev, status.st_ino);
    identity.isFolder = S_ISDIR(status.st_mode);
  }
  return identity;
}

// Works on the typed text alone and runs whichever formats are chosen, even when the raw component
// files are not among them.
void checkFileNames(const RunParameters &p) {
  const auto &names = p.fileNames;
  for (int c = 0; c < 3; ++c)
    if (names[c].empty())
      throw InputError(kFileFields[c], formatInCLocale("The %s file name is empty; type a name "
                                                       "for the %s component file",
                                                       kComponentNames[c], kComponentNames[c]));
  // Of two equal names the later one is blamed: equal u and w names point to the w field.
  for (int c = 0; c < 3; ++c)
    for (int other = c + 1; other < 3; ++other)
      if (names[c] == names[other])
        throw InputError(kFileFields[other],
                         formatInCLocale("The %s and %s file names are both \"%s\"; give each "
                                         "component its own file",
                                         kComponentNames[c], kComponentNames[other],
                                         names[c].c_str()));
  const std::string info = infoFileName(names[0]);
  if (info == names[0])
    throw InputError(RunField::FileU,
                     formatInCLocale("The u file \"%s\" ends in .txt, so the info file would "
                                     "overwrite it; give the u file another extension",
                                     names[0].c_str()));
  // Starts at v because the u name was compared just above.
  for (int c = 1; c < 3; ++c)
    if (info == names[c])
      throw InputError(kFileFields[c],
                       formatInCLocale("The info file \"%s\", named after the u file, would "
                                       "overwrite the %s file; choose another %s file name",
                                       info.c_str(), kComponentNames[c], kComponentNames[c]));
}

// Covers the planned files, derived names included, so a clash between, say, the v file and the
// .bts file is found here.
void checkOutputNames(const RunParameters &p, const BoxRequest &request) {
  const RunField componentFields[3] = {RunField::FileU, RunField::FileV, RunField::FileW};
  std::vector<OutputName> names;
  const std::vector<PlannedFile> planned = plannedFiles(p, request);
  for (const PlannedFile &file : planned) {
    // Only the component roles are one letter long. "w" gives index 2 and the w field; "bts" gives
    // 0 and so the u field, since its name follows the u file's.
    const bool component = file.role.size() == 1;
    const std::size_t c = component ? std::string("uvw").find(file.role) : 0;
    names.push_back({component ? file.role + " file" : file.role + " file (named after the u file)",
                     componentFields[c], file.name});
  }
  // Filled in step with names, so one index serves both lists in the pair check below.
  std::vector<Identity> identities;
  for (const OutputName &output : names) {
    // This message and the next leave the name out; the later ones quote it, once it is known to
    // be UTF-8 without control characters.
    if (!isUtf8(output.name))
      throw InputError(output.field, "The " + output.role +
                                         " name is not UTF-8 text, which the metadata file "
                                         "records names in; rename it");
    if (hasControlCharacter(output.name))
      throw InputError(output.field,
                       "The " + output.role +
                           " name contains a control character such as a line break or tab; "
                           "use printable characters only");
    if (const std::optional<std::string> problem = nameLengthProblem(output.name))
      throw InputError(output.field, "The " + output.role + " \"" + output.name +
                                         "\" cannot be written: " + *problem +
                                         "; give a shorter name");
    identities.push_back(identify(output.name));
    if (identities.back().isFolder)
      throw InputError(output.field, formatInCLocale("The %s \"%s\" is a folder; give a file name",
                                                     output.role.c_str(), output.name.c_str()));
  }
  // With the raw format, u, v and w are planned at 0 to 2, so b >= 3 means a derived name. A v
  // file (a = 1) that clashes with the .bts file is blamed on v, while v against w is blamed on w.
  // Without the raw format the names all carry the u field, so either choice gives the same
  // answer.
  for (std::size_t a = 0; a < names.size(); ++a)
    for (std::size_t b = a + 1; b < names.size(); ++b)
      if (identities[a].sameFileAs(identities[b]))
        // Files named after the u file follow it; the option to change is the other one.
        throw InputError(b >= 3 ? names[a].field : names[b].field,
                         formatInCLocale("The %s \"%s\" and the %s \"%s\" are the same file; "
                                         "give each its own file",
                                         names[a].role.c_str(), names[a].name.c_str(),
                                         names[b].role.c_str(), names[b].name.c_str()));
}

} // namespace

// The length message quotes the folder, so the UTF-8 test comes first.
void checkOutputFolderName(const std::string &folder) {
  if (!isUtf8(folder))
    throw InputError(RunField::OutDir,
                     "The output folder's name is not UTF-8 text, which the metadata file "
                     "records names in; choose another folder");
  if (const std::optional<std::string> problem = nameLengthProblem(folder))
    throw InputError(RunField::OutDir, "The output folder \"" + folder + "\" cannot be written: " +
                                           *problem + "; choose a shorter name");
}

void checkBoxFiles(const RunParameters &p, const BoxRequest &request) {
  if (request.formats.compress && !request.formats.netcdf)
    throw InputError(RunField::Compress,
                     {RunField::Compress, " deflates netCDF files, and no netCDF file is written"});
  // Runs before the planned files are listed, because their names are built from the u name, which
  // must not be empty.
  checkFileNames(p);
  checkOutputNames(p, request);
  if (request.formats.bts)
    checkFullFieldInput(p, request.description.hub, ".bts");
  if (request.formats.wnd)
    checkFullFieldInput(p, request.description.hub, ".wnd");
  // plannedInflowWindInput gives nothing for files that are not InflowWind inputs, so those are
  // skipped. The input built here serves the check only; writing the set builds its own.
  for (const PlannedFile &file : plannedFiles(p, request))
    if (const auto input = plannedInflowWindInput(file, p, request.description.hub))
      checkInflowWindInput(*input);
}

} // namespace galevox
