// A load-case file: TOML with shared keys at the top and one set ([set]) or
// several ([[set]]), each overriding the shared keys for itself. Read with
// every key's type checked and unknown keys refused, each error naming the
// file, the line and the key; the values' ranges are the planner's to check
// (driver/sets/case_set.hpp). docs/case-files.md lists the keys.
#ifndef GALEVOX_DRIVER_INPUTS_CASE_FILE_HPP
#define GALEVOX_DRIVER_INPUTS_CASE_FILE_HPP

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace galevox {

// Hub speeds are above 0 and below this, in m/s.
constexpr double kHubSpeedLimit = 1000.0;

// One value as the file gives it, with its line. Numbers are doubles where
// the key is a quantity (an integer in the file is accepted), int64 where it
// is a count or a seed; hub_speeds is the list of speeds, a range expanded.
struct CaseValue {
  using Value = std::variant<bool, std::int64_t, double, std::string, std::vector<double>,
                             std::vector<std::string>>;
  Value value;
  int line = 0;
};

// The keys of one set after the overrides, by their shared names:
// "hub_height", "grid.ny", "standard.model", "set.hub_speeds", ...
using CaseValues = std::map<std::string, CaseValue>;

struct CaseFile {
  std::string path;
  std::vector<CaseValues> sets;
};

// The keys a file may hold, in the names above, with what each takes.
struct CaseKey {
  const char *name;
  const char *allowed; // "a number above 0", ...
};
const std::vector<CaseKey> &caseKeys();

// Reads and type-checks a load-case file. Throws InputError (field None)
// naming the file, line and key, BoxFileError when it cannot be read.
CaseFile readCaseFile(const std::string &path);

// "dlc.toml line 12: grid.ny" for messages about a value of `values`.
std::string casePlace(const CaseFile &file, const CaseValues &values, const std::string &key);

} // namespace galevox

#endif
