/*
 * Refuses output names that could not each become a file of their own. The planned files are
 * listed with the option each name comes from, every name is checked by itself and resolved to an
 * identity, and then all pairs of identities are compared. The first problem throws an InputError
 * that carries the option to change.
 */
#include "output_names.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "box_file_set.hpp"
#include "box_files.hpp"
#include "number_text.hpp"
#include "run_errors.hpp"

namespace galevox {
namespace {

namespace fs = std::filesystem;

struct OutputName {
  std::string role; // "u file", ..., "info file"
  RunField field;
  std::string name;
};

// What makes two names one file: the canonical path, and for a file that
// exists already its device and inode (hard links, bind mounts).
struct Identity {
  std::string canonical;
  // Device and inode go together because inode numbers repeat between file systems. Empty when
  // stat fails, as for a file that does not exist yet.
  std::optional<std::pair<dev_t, ino_t>> inode;
  bool isFolder = false;

  bool sameFileAs(const Identity &other) const {
    // Either match is enough: two hard links differ in path but share the inode, while two names
    // of a file not yet written can only match by path.
    return canonical == other.canonical || (inode && other.inode && *inode == *other.inode);
  }
};

Identity identify(const std::string &name) {
  Identity identity;
  std::error_code error;
  const fs::path absolute = fs::absolute(name, error);
  const fs::path canonical = fs::weakly_canonical(absolute, error);
  // weakly_canonical also accepts a path whose end does not exist, so "u.bin" and "./u.bin" match
  // before either is written. If it fails, the absolute path is tidied as text alone.
  identity.canonical = (error ? absolute : canonical).lexically_normal().string();
  struct stat status {};
  if (stat(name.c_str(), &status) == 0) {
    identity.inode = std::make_pair(status.st_dev, status.st_ino);
    identity.isFolder = S_ISDIR(status.st_mode);
  }
  return identity;
}

bool hasControlCharacter(const std::string &name) {
  // Taken as unsigned so that bytes from 0x80 up, as in UTF-8 names, are not negative and mistaken
  // for control characters.
  for (const unsigned char c : name)
    if (c < 0x20 || c == 0x7f)
      return true;
  return false;
}

} // namespace

void checkOutputNames(const RunParameters &p) {
  BoxRequest windowFiles;
  // Without the metadata file, its name takes no part in the comparison.
  windowFiles.metadata = false;
  checkOutputNames(p, windowFiles);
}

void checkOutputNames(const RunParameters &p, const BoxRequest &request) {
  const RunField componentFields[3] = {RunField::FileU, RunField::FileV, RunField::FileW};
  std::vector<OutputName> names;
  const std::vector<PlannedFile> planned = plannedFiles(p, request);
  // The InflowWind input file quotes the component names, and its reader
  // cannot take a quote inside them.
  const bool quoted = std::any_of(planned.begin(), planned.end(), [](const PlannedFile &file) {
    return file.role == "inflowwind";
  });
  for (const PlannedFile &file : planned) {
    const bool component = file.role.size() == 1;
    // Roles of one letter are the components, so "v" gives 1 and FileV. Other files get 0, the u
    // file's option, since their names follow from it.
    const int c = component ? std::string("uvw").find(file.role) : 0;
    names.push_back({component ? file.role + " file" : file.role + " file (named after the u file)",
                     componentFields[c], file.name});
    if (component && quoted && file.name.find('"') != std::string::npos)
      throw InputError(componentFields[c],
                       "The " + file.role +
                           " file name holds a double quote, which the InflowWind "
                           "input file cannot carry; choose a name without one");
  }
  std::vector<Identity> identities;
  for (const OutputName &output : names) {
    // Comes before any message that prints the name, and leaves the name out of its own, so no
    // line break or tab reaches the output.
    if (hasControlCharacter(output.name))
      throw InputError(output.field,
                       "The " + output.role +
                           " name contains a control character such as a line break or tab; "
                           "use printable characters only");
    identities.push_back(identify(output.name));
    if (identities.back().isFolder)
      throw InputError(output.field, formatInCLocale("The %s \"%s\" is a folder; give a file name",
                                                     output.role.c_str(), output.name.c_str()));
  }
  // Each pair is compared once: 4 files make 6 pairs. The choice of option below takes indices 0
  // to 2 as the component files, so these must come first in the plan.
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

} // namespace galevox
