/*
 * Turns a TOML load-case file into one map of values per set, keyed by full dotted names such as
 * "grid.nx", with the line each value came from. The text is read under a size limit, checked for
 * nesting depth, parsed, and then walked by CaseReader, which looks names up in one static table
 * of keys and their types. Shared keys are read first and copied into each set, whose own table
 * then overrides them. Errors found in the walk become an InputError with path and line, and
 * casePlace() gives later checks the same form of place.
 */
#include "driver/inputs/case_file.hpp"

#include <toml++/toml.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <utility>

#include "driver/base/file_reading.hpp"
#include "driver/base/number_text.hpp"
#include "driver/base/run_errors.hpp"
#include "driver/inputs/toml_nesting.hpp"

namespace galevox {
namespace {

// A load-case file is a few kilobytes; anything much larger is not one.
constexpr std::uint64_t kCaseFileLimit = 4u << 20;
// The deepest the keys go: a [[set]] table (the array, then the table) with
// grid.nx or a hub_speeds range in it. Deeper nesting is refused before the
// parser, which recurses once per level, sees it.
constexpr int kDeepestNesting = 3;
// More speeds than any load case has: a range with a tiny step is a mistake.
constexpr std::size_t kMostSpeeds = 1000;

// The TOML type a key takes, not its range: value() has one case for each. A new kind needs a case
// there, or its values end in the wrong-type error.
enum class Kind { Number, Count, Text, Flag, Speeds, Texts };

struct KeyKind {
  CaseKey key;
  Kind kind;
};

// The one list of accepted keys: findKey(), the unknown-key message and caseKeys() all draw on it,
// in this order. A row's text serves as the error message after "give", so it must read on from
// there.
const std::vector<KeyKind> &keyKinds() {
  static const std::vector<KeyKind> kinds = {
      {{"hub_height", "the hub height in m, a number above 0"}, Kind::Number},
      {{"rotor_diameter", "the rotor diameter in m, a number above 0"}, Kind::Number},
      {{"duration", "the length of each box in s at its hub speed, a number above 0"},
       Kind::Number},
      {{"margin", "the share of the rotor diameter the grid adds, a number of 0 or more "
                  "(default 0.1)"},
       Kind::Number},
      {{"shear_exponent", "the power-law exponent of the mean profile (default 0.2, 0.11 for "
                          "EWM)"},
       Kind::Number},
      {{"grid.nx", "points along x, a power of two (default: the fewest that keep dx at most dy)"},
       Kind::Count},
      {{"grid.ny", "points along y, a power of two (default 32)"}, Kind::Count},
      {{"grid.nz", "points along z, a power of two (default 32)"}, Kind::Count},
      {{"grid.dy", "the lateral spacing in m (default: the rotor with its margin, node to node)"},
       Kind::Number},
      {{"grid.dz", "the vertical spacing in m (default: dy)"}, Kind::Number},
      {{"grid.compensation", "the high-frequency compensation, true or false (default true)"},
       Kind::Flag},
      {{"standard.turbine_class", "\"I\", \"II\" or \"III\""}, Kind::Text},
      {{"standard.category", "\"A+\", \"A\", \"B\" or \"C\""}, Kind::Text},
      {{"standard.iref", "the reference turbulence intensity, in place of the category"},
       Kind::Number},
      {{"standard.model", "\"NTM\", \"ETM\" or \"EWM\""}, Kind::Text},
      {{"set.name", "the set's name in box names and the index (default: the model)"}, Kind::Text},
      {{"set.hub_speeds", "hub speeds in m/s: a list of numbers, or a range {from = 4.0, to = "
                          "24.0, step = 2.0}"},
       Kind::Speeds},
      {{"set.seeds_per_speed", "boxes per hub speed, a whole number from 1 to 1000 (default 1)"},
       Kind::Count},
      {{"set.first_seed", "the seed the set's seeds count from (default 1 for the first set, "
                          "1 + 100000000 per set after it)"},
       Kind::Count},
      {{"set.formats", "a list of \"raw\", \"bts\", \"wnd\", \"netcdf\" (default [\"raw\"])"},
       Kind::Texts},
      {{"set.compress", "deflate the netCDF files, true or false (default false)"}, Kind::Flag},
      {{"set.scale", "\"none\" (default), \"box\" (sigma of u over the box is sigma1) or \"hub\" "
                     "(sigma of u at the hub is sigma1)"},
       Kind::Text},
      {{"set.name_template", "box names from {set}, {speed}, {seed}, {replicate} (default "
                             "\"{set}_U{speed}_s{seed}\")"},
       Kind::Text},
  };
  return kinds;
}

// The pointer stays valid for the whole process, as the table is static and constant. The bare
// names "grid" and "standard" have no row and give null, which is why the callers test for them by
// name.
const KeyKind *findKey(const std::string &name) {
  for (const KeyKind &k : keyKinds())
    if (name == k.key.name)
      return &k;
  return nullptr;
}

class CaseReader {
public:
  explicit CaseReader(std::string path) : path_(std::move(path)) {}

  [[noreturn]] void fail(int line, const std::string &what) const {
    throw InputError(RunField::None,
                     formatInCLocale("%s line %d: %s", path_.c_str(), line, what.c_str()));
  }

  // The value of `node` into `values` as key `name`: tables of keys (grid,
  // standard) by their keys, a range of speeds expanded.
  void read(const std::string &name, const toml::node &node, CaseValues &values) const {
    // Kept beside the value, so that a check made long after parsing can still name the line
    // through casePlace().
    const int line = static_cast<int>(node.source().begin.line);
    const KeyKind *kind = findKey(name);
    if (const toml::table *inner = node.as_table()) {
      // Goes one level down at most: the inner names become "grid.nx" or "standard.model", which
      // no longer match this test, so a further table inside them is refused as unknown.
      if (name == "grid" || name == "standard")
        for (const auto &[key, value] : *inner)
          read(name + "." + std::string(key.str()), value, values);
      else if (kind != nullptr && kind->kind == Kind::Speeds)
        values[name] = {range(*inner), line};
      else
        unknown(name, line);
      return;
    }
    // unknown() does not return, so the kind can be dereferenced below. A plain value given to
    // "grid" or "standard" ends here too.
    if (kind == nullptr)
      unknown(name, line);
    values[name] = {value(node, *kind), line};
  }

  // Every set's values: the shared keys, then the set's table over them. In
  // a set, the set's own keys ("hub_speeds") take the prefix "set.", shared
  // ones ("duration", [set.grid]) keep their names.
  std::vector<CaseValues> sets(const toml::table &top) const {
    // Read in full before any set is looked at, so a shared key works wherever it stands in the
    // file. "set" itself is left out, having no row in the key table.
    CaseValues shared;
    for (const auto &[key, node] : top)
      if (key.str() != "set")
        read(std::string(key.str()), node, shared);
    const toml::node *setNode = top.get("set");
    if (setNode == nullptr)
      fail(1, "no set: add a [set] table with set.hub_speeds, or [[set]] tables");
    std::vector<const toml::table *> tables;
    // [set] parses as a table and [[set]] as an array of tables; both end up in one list, so the
    // code below does not tell them apart.
    if (const toml::table *single = setNode->as_table())
      tables.push_back(single);
    else if (const toml::array *array = setNode->as_array())
      for (const toml::node &element : *array) {
        // An inline array such as set = [1, 2] also arrives as an array, but its elements are not
        // tables.
        if (element.as_table() == nullptr)
          fail(static_cast<int>(element.source().begin.line),
               "set: each element is a [[set]] table");
        tables.push_back(element.as_table());
      }
    else
      fail(static_cast<int>(setNode->source().begin.line), "set: give a [set] table or [[set]] "
                                                           "tables");
    std::vector<CaseValues> sets;
    for (const toml::table *table : tables) {
      // A fresh copy for each set keeps one set's overrides out of the next. Overriding goes key
      // by key: with a shared grid.nx and grid.ny, a set that gives just grid.ny keeps the shared
      // grid.nx.
      CaseValues values = shared;
      for (const auto &[key, node] : *table) {
        const std::string name(key.str());
        // "duration" is found under its bare name and stays shared; "hub_speeds" is not, so it
        // becomes "set.hub_speeds". A misspelt "duratoin" turns into "set.duratoin", and read()
        // then reports it as unknown.
        const bool sharedKey = findKey(name) != nullptr || name == "grid" || name == "standard";
        read(sharedKey ? name : "set." + name, node, values);
      }
      if (values.count("set.hub_speeds") == 0)
        fail(static_cast<int>(table->source().begin.line),
             "the set has no set.hub_speeds: give a list of speeds or a range");
      sets.push_back(std::move(values));
    }
    return sets;
  }

private:
  [[noreturn]] void unknown(const std::string &name, int line) const {
    std::string keys;
    for (const KeyKind &k : keyKinds())
      keys += std::string(keys.empty() ? "" : ", ") + k.key.name;
    fail(line, "unknown key \"" + name + "\"; the keys are " + keys);
  }

  [[noreturn]] void wrongType(const std::string &name, int line, const char *allowed) const {
    fail(line, name + ": give " + allowed);
  }

  // Checks the type alone and returns the matching alternative; limits named in the key's text,
  // such as a power of two, are not tested here. Each mismatch breaks out of the switch to the one
  // error at the end.
  CaseValue::Value value(const toml::node &node, const KeyKind &kind) const {
    const std::string name = kind.key.name;
    const int line = static_cast<int>(node.source().begin.line);
    switch (kind.kind) {
    case Kind::Number:
      // Integers count as numbers too, so 80 and 80.0 both give the double 80.0.
      if (node.is_number())
        return *node.value<double>();
      break;
    case Kind::Count:
      // No conversion from floating point: 32 is accepted, 32.0 is refused.
      if (const auto count = node.as_integer())
        return count->get();
      break;
    case Kind::Text:
      if (const auto text = node.as_string())
        return text->get();
      break;
    case Kind::Flag:
      if (const auto flag = node.as_boolean())
        return flag->get();
      break;
    case Kind::Speeds:
      if (const toml::array *array = node.as_array()) {
        std::vector<double> speeds;
        for (const toml::node &element : *array) {
          // One bad element refuses the whole list, and the message carries the line where the
          // list begins.
          if (!element.is_number())
            wrongType(name, line, kind.key.allowed);
          speeds.push_back(*element.value<double>());
        }
        return speeds;
      }
      break;
    case Kind::Texts:
      if (const toml::array *array = node.as_array()) {
        std::vector<std::string> texts;
        for (const toml::node &element : *array) {
          if (!element.is_string())
            wrongType(name, line, kind.key.allowed);
          texts.push_back(*element.value<std::string>());
        }
        return texts;
      }
      break;
    }
    wrongType(name, line, kind.key.allowed);
  }

  // {from, to, step}: from, from + step, ... up to `to` (within a millionth of
  // a step, so that 4 to 24 by 2 ends at 24), counted before any is made.
  std::vector<double> range(const toml::table &table) const {
    const int line = static_cast<int>(table.source().begin.line);
    double bounds[3] = {0.0, 0.0, 0.0};
    const char *names[3] = {"from", "to", "step"};
    for (const auto &[key, node] : table) {
      int at = 0;
      // Ends with the index of the matching name, or 3 when none matches; the test for 3 must come
      // before bounds[at] is written.
      while (at < 3 && key.str() != names[at])
        ++at;
      if (at == 3 || !node.is_number())
        fail(line, "set.hub_speeds: a range has the numbers from, to and step, e.g. {from = "
                   "4.0, to = 24.0, step = 2.0}");
      bounds[at] = *node.value<double>();
    }
    // Other names were refused above and a TOML table cannot repeat a key, so a size of 3 means
    // that from, to and step are all there.
    if (table.size() != 3)
      fail(line, "set.hub_speeds: a range has the numbers from, to and step, e.g. {from = 4.0, "
                 "to = 24.0, step = 2.0}");
    const auto [from, to, step] = bounds;
    const std::string range =
        formatInCLocale("set.hub_speeds: the range from %g to %g by %g", from, to, step);
    // Written as a negated test so that NaN, which fails both comparisons, is refused as well.
    for (const auto &[name, bound] : {std::pair{"from", from}, std::pair{"to", to}})
      if (!(bound > 0.0 && bound < kHubSpeedLimit))
        fail(line, formatInCLocale("%s: %s is %g; from and to are hub speeds, finite numbers "
                                   "above 0 and below %g m/s",
                                   range.c_str(), name, bound, kHubSpeedLimit));
    if (from > to)
      fail(line, range + " runs downwards: give from <= to");
    if (!(std::isfinite(step) && step > 0.0))
      fail(line, range + ": the step must be a finite number above 0 m/s");
    // Needed even where the count below is small: with from equal to to and a step of 1e-300 the
    // count is 1, yet adding the step never changes the sum, and the loop would not end.
    if (!(to + step > to))
      fail(line, formatInCLocale("%s: the step is too small to change a speed of %g m/s in "
                                 "double precision; hub speeds 0.01 m/s apart have distinct seeds",
                                 range.c_str(), to));
    // The millionth makes up for rounding: from 0.1 to 0.3 by 0.1 the quotient is
    // 1.9999999999999998, which floor alone would cut to 1; with it the count is 3. It stays a
    // double, so a huge count can be compared and printed without overflowing an integer.
    const double count = std::floor((to - from) / step + 1e-6) + 1.0;
    if (count > static_cast<double>(kMostSpeeds))
      fail(line, formatInCLocale("%s gives %.0f speeds, more than %zu, the most a range may give",
                                 range.c_str(), count, kMostSpeeds));
    std::vector<double> speeds;
    // Each speed is computed from its index, not added to the one before, so rounding does not
    // build up. The last one may lie a hair above `to`: 0.1 + 2 * 0.1 is slightly more than 0.3
    // and is still taken.
    for (std::size_t i = 0; from + static_cast<double>(i) * step <= to + 1e-6 * step; ++i)
      speeds.push_back(from + static_cast<double>(i) * step);
    return speeds;
  }

  std::string path_;
};

} // namespace

// The names and texts without their kinds, which stay private here. Built on the first call and
// shared afterwards, so the reference stays valid.
const std::vector<CaseKey> &caseKeys() {
  static const std::vector<CaseKey> keys = [] {
    std::vector<CaseKey> list;
    for (const KeyKind &k : keyKinds())
      list.push_back(k.key);
    return list;
  }();
  return keys;
}

CaseFile readCaseFile(const std::string &path) {
  const std::string text = readSmallFile(path, "the load-case file", kCaseFileLimit);
  const CaseReader reader(path);
  // Has to come before toml::parse, since it is there to keep deep nesting away from the parser.
  if (const std::optional<int> line = lineNestedDeeperThan(text, kDeepestNesting))
    reader.fail(*line, formatInCLocale("tables, arrays or dotted keys nested more than %d levels "
                                       "deep; a load-case file needs at most %d (a [[set]] table "
                                       "with grid.nx or a hub_speeds range in it)",
                                       kDeepestNesting, kDeepestNesting));
  toml::table top;
  try {
    top = toml::parse(text, path);
  } catch (const toml::parse_error &e) {
    // The parser's own exception does not leave this function: callers get the same InputError,
    // with path and line, as for a bad key.
    reader.fail(static_cast<int>(e.source().begin.line),
                "not TOML: " + std::string(e.description()));
  }
  return {path, reader.sets(top)};
}

std::string casePlace(const CaseFile &file, const CaseValues &values, const std::string &key) {
  const auto found = values.find(key);
  if (found == values.end())
    return file.path + ": " + key;
  return formatInCLocale("%s line %d: %s", file.path.c_str(), found->second.line, key.c_str());
}

} // namespace galevox
