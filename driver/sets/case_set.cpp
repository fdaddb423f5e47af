/*
 * Expands a load-case file into one planned run per set, hub speed and replicate, and reports on
 * the result. planCaseSet counts the cases, then gives each one a seed and a name, checks both
 * against the cases before it, has caseInputs turn the file's values into run inputs and hands
 * those to planRun. The first refusal throws InputError, so a caller gets a whole plan or none.
 * The maps of seeds and names span the file, because its boxes share one folder and must differ.
 * estimatedSeconds and describeCaseSet work from the finished plan; the estimate runs a small
 * synthesis of its own.
 */
#include "driver/sets/case_set.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "driver/base/number_text.hpp"
#include "driver/files/box_file_set.hpp"
#include "driver/files/hidden_names.hpp"
#include "driver/library/memory_need.hpp"
#include "driver/plan/design_standard.hpp"
#include "driver/plan/drawn_seed.hpp"
#include "driver/plan/grid_sizing.hpp"
#include "driver/run/runner.hpp"

namespace galevox {
namespace {

// replicatesOf allows no more replicates than this, so the seeds of 8.00 m/s (offsets 800000 to
// 800999) end before those of 8.01 m/s (from 801000).
constexpr std::int64_t kSeedsPerSpeedStep = 1000; // seeds between speeds 0.01 m/s apart
// Speeds up to 999.99 m/s give offsets below this step, so sets with default first seeds do not
// run into each other at such speeds.
constexpr std::int64_t kSetSeedStep = 100000000;  // between the default first seeds of sets
constexpr std::int64_t kDefaultPoints = 32;
// Far above any real set; a plan is kept per case, so a typo's millions are
// refused before they are planned.
constexpr std::int64_t kMostCases = 100000;
constexpr double kMostRotorMargin = 10.0; // a grid of 11 rotor diameters
constexpr const char *kDefaultTemplate = "{set}_U{speed}_s{seed}";

// The file's key for an input a run refuses, so that messages name the key.
constexpr FieldName kCaseKeyNames[] = {
    {RunField::PointsX, "grid.nx"},
    {RunField::PointsY, "grid.ny"},
    {RunField::PointsZ, "grid.nz"},
    {RunField::SpacingX, "duration"},
    {RunField::SpacingY, "grid.dy"},
    {RunField::SpacingZ, "grid.dz"},
    {RunField::Seed, "set.first_seed"},
    {RunField::FileU, "set.name_template"},
    {RunField::FileV, "set.name_template"},
    {RunField::FileW, "set.name_template"},
    {RunField::TurbineClass, "standard.turbine_class"},
    {RunField::Category, "standard.category"},
    {RunField::Iref, "standard.iref"},
    {RunField::Model, "standard.model"},
    {RunField::HubSpeed, "set.hub_speeds"},
    {RunField::HubHeight, "hub_height"},
    {RunField::RotorDiameter, "rotor_diameter"},
    {RunField::Duration, "duration"},
    {RunField::ShearExponent, "shear_exponent"},
    {RunField::ScaleToSigma, "set.scale"},
    {RunField::Format, "set.formats"},
    {RunField::Compress, "set.compress"},
};

std::string caseKeyName(RunField field) {
  return nameIn(kCaseKeyNames, field);
}

// The values of one set, read with their keys' places in messages.
class SetValues {
public:
  // Keeps references only: the case file and the set's values must outlive this object.
  SetValues(const CaseFile &file, const CaseValues &values) : file_(file), values_(values) {}

  bool has(const std::string &key) const { return values_.count(key) > 0; }
  // The fallback serves an absent key alone. A value held as another type makes std::get throw, so
  // T must be the very type stored, such as std::int64_t for a count and double for a length.
  template <typename T> T get(const std::string &key, T fallback) const {
    return has(key) ? std::get<T>(values_.at(key).value) : fallback;
  }
  // A number above 0 (or, with `zeroAllowed`, 0 or more); `what` says what it is.
  double quantity(const std::string &key, const char *what, bool zeroAllowed = false) const {
    if (!has(key))
      fail(key, std::string("missing: give ") + what);
    const double value = std::get<double>(values_.at(key).value);
    // The finite test also catches NaN, which would pass both comparisons after it; -0.0 counts as
    // 0.
    if (!std::isfinite(value) || value < 0.0 || (value == 0.0 && !zeroAllowed))
      fail(key, formatInCLocale("must be a finite number %s, not %g: %s",
                                zeroAllowed ? "of 0 or more" : "above 0", value, what));
    return value;
  }
  std::string place(const std::string &key) const { return casePlace(file_, values_, key); }
  // RunField::None marks a message that already names its place in the file; planCaseSet's handler
  // then adds only the case.
  [[noreturn]] void fail(const std::string &key, const std::string &what) const {
    throw InputError(RunField::None, place(key) + ": " + what);
  }

private:
  const CaseFile &file_;
  const CaseValues &values_;
};

// One decimal only, so 8.01 and 8.04 m/s both read "8.0"; a template without {seed} can then give
// two cases one name, which planCaseSet refuses.
std::string speedText(double speed) {
  return formatInCLocale("%.1f", speed);
}

// The box name from the template: {set}, {speed}, {seed}, {replicate}.
std::string caseName(const SetValues &v, const std::string &set, double speed, std::int64_t seed,
                     std::int64_t replicate) {
  // With the default template, set NTM at 8 m/s with seed 800001 becomes "NTM_U8.0_s800001".
  const std::string pattern = v.get<std::string>("set.name_template", kDefaultTemplate);
  const std::map<std::string, std::string> fields = {
      {"set", set},
      {"speed", speedText(speed)},
      {"seed", formatInCLocale("%04lld", static_cast<long long>(seed))},
      {"replicate", std::to_string(replicate)}};
  std::string name;
  for (std::size_t at = 0; at < pattern.size();) {
    if (pattern[at] != '{') {
      name += pattern[at++];
      continue;
    }
    const std::size_t end = pattern.find('}', at);
    const auto field =
        end == std::string::npos ? fields.end() : fields.find(pattern.substr(at + 1, end - at - 1));
    if (field == fields.end())
      v.fail("set.name_template", "\"" + pattern + "\" holds " + pattern.substr(at, end - at + 1) +
                                      "; the fields are {set}, {speed}, {seed} and {replicate}");
    // The inserted text is not scanned again, so braces within a set's name stay as they are.
    name += field->second;
    at = end + 1;
  }
  // Checked on the finished name rather than the pattern, because {set} can bring in a slash of
  // its own.
  if (name.empty() || name.find('/') != std::string::npos)
    v.fail("set.name_template", "\"" + pattern + "\" gives the name \"" + name +
                                    "\"; a box name is a file name without folders");
  return name;
}

std::vector<std::string> formatsOf(const SetValues &v) {
  return v.get<std::vector<std::string>>("set.formats", {"raw"});
}

// One case as a run: the inputs a command line would give for it.
RunInputs caseInputs(const SetValues &v, double speed, std::int64_t seed, const std::string &name,
                     const std::string &outDir, const std::string &command, PlannedCase &planned) {
  const double hubHeight = v.quantity("hub_height", "the hub height in m");
  const double diameter = v.quantity("rotor_diameter", "the rotor diameter in m");
  const double duration = v.quantity("duration", "the length of each box in s");
  // A margin of 0 is allowed, unlike the other quantities, which must be above 0.
  const double margin =
      v.has("margin") ? v.quantity("margin", "the rotor margin", true) : kDefaultRotorMargin;
  if (margin > kMostRotorMargin)
    v.fail("margin", "is " + shortestText(margin) + "; give at most " +
                         shortestText(kMostRotorMargin) +
                         ", the share of the rotor diameter the grid adds");
  const std::int64_t ny = v.get<std::int64_t>("grid.ny", kDefaultPoints);
  const std::int64_t nz = v.get<std::int64_t>("grid.nz", kDefaultPoints);
  const double dy = v.has("grid.dy") ? v.quantity("grid.dy", "the lateral spacing in m")
                                     : rotorSpacing(diameter, margin, ny, nz);
  const double dz = v.has("grid.dz") ? v.quantity("grid.dz", "the vertical spacing in m") : dy;
  // nx needs dy first: without grid.nx it is the fewest points, a power of two, that keep dx at
  // most dy. At 8 m/s for 600 s the box is 4800 m long; a dy of 5 m asks for at least 960 points,
  // so nx is 1024 and dx 4.6875 m.
  const bool nxGiven = v.has("grid.nx");
  const std::int64_t nx =
      nxGiven ? v.get<std::int64_t>("grid.nx", 0) : durationPoints(speed, duration, dy);

  RunInputs inputs;
  RunFields &f = inputs.fields;
  f.points = {NumberInput(nx), NumberInput(ny), NumberInput(nz)};
  // The x spacing follows from speed, duration and nx and is no key of the file, which is why
  // kCaseKeyNames reports a refused SpacingX under "duration".
  f.spacings = {NumberInput(durationSpacing(speed, duration, nx)), NumberInput(dy),
                NumberInput(dz)};
  f.seed = NumberInput(seed);
  f.fileNames = {name + "_u.bin", name + "_v.bin", name + "_w.bin"};
  f.highFrequencyCompensation = v.get<bool>("grid.compensation", true);
  DesignStandardInputs standard;
  standard.turbineClass = v.get<std::string>("standard.turbine_class", "");
  standard.category = v.get<std::string>("standard.category", "");
  // Left unset when the key is absent, so that the 0.0 fallback never reaches the derivation as if
  // it had been typed.
  if (v.has("standard.iref"))
    standard.iref = NumberInput(v.get<double>("standard.iref", 0.0));
  standard.model = v.get<std::string>("standard.model", "");
  standard.hubSpeed = NumberInput(speed);
  standard.hubHeight = NumberInput(hubHeight);
  if (standard.model.empty())
    v.fail("standard.model", "missing: give \"NTM\", \"ETM\" or \"EWM\"");
  inputs.designStandard = deriveDesignStandard(standard);
  if (v.has("shear_exponent"))
    inputs.hub.shearExponent = NumberInput(v.get<double>("shear_exponent", 0.0));
  // "box" sets toSigma1 alone and "hub" sets both switches; with "none" both stay off, and any
  // other word is refused below.
  const std::string scale = v.get<std::string>("set.scale", "none");
  inputs.scaling.toSigma1 = scale == "box" || scale == "hub";
  inputs.scaling.atHub = scale == "hub";
  if (scale != "none" && !inputs.scaling.toSigma1)
    v.fail("set.scale", "is \"" + scale + "\"; give \"none\", \"box\" or \"hub\"");
  if (formatsOf(v).empty())
    v.fail("set.formats", "is empty; give at least one of \"raw\", \"bts\", \"wnd\", \"netcdf\"");
  // Joined into the comma-separated form a command line gives, so that parseFormats does the
  // checking for both.
  std::string formats;
  for (const std::string &format : formatsOf(v))
    formats += (formats.empty() ? "" : ",") + format;
  inputs.formats = parseFormats(formats);
  // Set after parseFormats, whose result replaces the whole formats value and would wipe out an
  // earlier setting.
  inputs.formats.compress = v.get<bool>("set.compress", false);
  inputs.command = command;
  inputs.outDir = outDir;

  planned.duration = duration;
  planned.nxFromSpacing = !nxGiven;
  if (const auto warning = rotorCoverageWarning(diameter, ny, dy, nz, dz))
    planned.plan.warnings.push_back(name + ": " + *warning);
  return inputs;
}

std::int64_t replicatesOf(const SetValues &v) {
  const std::int64_t replicates = v.get<std::int64_t>("set.seeds_per_speed", 1);
  if (replicates < 1 || replicates > kSeedsPerSpeedStep)
    v.fail("set.seeds_per_speed", formatInCLocale("is %lld; give a whole number from 1 to %lld",
                                                  static_cast<long long>(replicates),
                                                  static_cast<long long>(kSeedsPerSpeedStep)));
  return replicates;
}

std::vector<double> speedsOf(const SetValues &v) {
  std::vector<double> speeds = v.get<std::vector<double>>("set.hub_speeds", {});
  if (speeds.empty())
    v.fail("set.hub_speeds", "is empty; give at least one hub speed");
  return speeds;
}

// The cases of the whole file, counted before any is planned: each plan is
// kept until the set is done.
void checkCaseCount(const CaseFile &file) {
  // replicatesOf and speedsOf also refuse a bad replicate count or an empty speed list here, so
  // such a mistake in the last set shows up before the first case is planned.
  std::int64_t count = 0;
  for (const CaseValues &values : file.sets) {
    const SetValues v(file, values);
    count += replicatesOf(v) * static_cast<std::int64_t>(speedsOf(v).size());
  }
  if (count > kMostCases)
    throw InputError(RunField::None,
                     formatInCLocale("%s: the sets ask for %lld boxes (hub speeds times "
                                     "set.seeds_per_speed), more than %lld, the most one "
                                     "load-case file may plan; split the sets over several files",
                                     file.path.c_str(), static_cast<long long>(count),
                                     static_cast<long long>(kMostCases)));
}

// A case with its seed, for the check that no two draw alike.
struct SeededCase {
  // The seed as the case will carry it; the map in planCaseSet is keyed by the drawn seed instead,
  // so entries with different seeds can still meet.
  std::int32_t seed;
  std::size_t set; // its index in the file
  double speed;
  std::string which;
};

[[noreturn]] void refuseSameBox(const SetValues &v, const SeededCase &planned,
                                const SeededCase &other) {
  // Different seeds can clash too: first_seed -800001 at 8 m/s gives -1 for replicate 0 and 0 for
  // replicate 1, and both draw from 1.
  const bool sameSeed = planned.seed == other.seed;
  const std::string like =
      sameSeed ? "like " + other.which
               : formatInCLocale("which gives the same box as seed %d of %s (the library draws "
                                 "from a seed's magnitude, and from 1 for 0 and -2147483648)",
                                 static_cast<int>(other.seed), other.which.c_str());
  // Replicates at one speed clash through their first seed alone.
  const char *remedy = planned.speed == other.speed ? "" : "speeds at least 0.01 m/s apart, or ";
  // Equal seeds within one set come from speeds that round to the same 0.01 m/s, such as 8.001 and
  // 8.004, so the speeds are blamed; otherwise the first seed is.
  v.fail(sameSeed && planned.set == other.set ? "set.hub_speeds" : "set.first_seed",
         formatInCLocale("%s would have seed %d, %s; the cases of a file need seeds that give "
                         "distinct boxes: give %sanother set.first_seed (the seeds of all sets "
                         "must differ in magnitude)",
                         planned.which.c_str(), static_cast<int>(planned.seed), like.c_str(),
                         remedy));
}

} // namespace

CaseSetPlan planCaseSet(const CaseFile &file, const std::string &outDir, const std::string &command,
                        int threads) {
  checkCaseCount(file);
  CaseSetPlan plan;
  plan.outDir = outDir;
  plan.threads = threads;
  // The index takes the case file's stem: "site" with folder "out" gives "out/site.csv", and
  // without a folder the normal form drops the "./".
  plan.indexFile = (std::filesystem::path(outDir.empty() ? "." : outDir) /
                    (std::filesystem::path(file.path).stem().string() + ".csv"))
                       .lexically_normal()
                       .string();
  if (const std::optional<std::string> problem = nameLengthProblem(plan.indexFile))
    throw InputError(RunField::None, file.path + ": the set's index \"" + plan.indexFile +
                                         "\" cannot be written: " + *problem +
                                         "; give the case file or the folder a shorter name");
  std::map<std::uint32_t, SeededCase> seeds; // by the seed the library draws from
  std::set<std::string> names;
  for (std::size_t s = 0; s < file.sets.size(); ++s) {
    const SetValues v(file, file.sets[s]);
    // Sets without a name share their model's name; the default template still tells their boxes
    // apart by seed.
    const std::string set =
        v.get<std::string>("set.name", v.get<std::string>("standard.model", "set"));
    // Defaults run 1, 100000001, 200000001 and so on; the 23rd set would start at 2200000001,
    // which the check below refuses.
    const std::int64_t firstSeed =
        v.get<std::int64_t>("set.first_seed", 1 + kSetSeedStep * static_cast<std::int64_t>(s));
    // Beyond this no speed gives a 32-bit seed; below it, adding a speed's
    // offset (under 10^9) cannot overflow.
    const std::string byDefault =
        v.has("set.first_seed")
            ? ""
            : formatInCLocale(" (not given: 1 + %lld for each of the %zu sets before it)",
                              static_cast<long long>(kSetSeedStep), s);
    if (firstSeed > INT32_MAX)
      v.fail("set.first_seed",
             formatInCLocale("is %lld%s, above 2147483647, the largest 32-bit seed; give a "
                             "smaller set.first_seed",
                             static_cast<long long>(firstSeed), byDefault.c_str()));
    const std::int64_t replicates = replicatesOf(v);
    for (const double speed : speedsOf(v)) {
      // Written as a negated range so that NaN, which fails both comparisons, is refused too; it
      // must come before llround, which has no defined result for NaN.
      if (!(speed > 0.0 && speed < kHubSpeedLimit))
        v.fail("set.hub_speeds", formatInCLocale("holds %g; hub speeds are finite numbers above "
                                                 "0 and below %g m/s",
                                                 speed, kHubSpeedLimit));
      for (std::int64_t r = 0; r < replicates; ++r) {
        // Rounding rather than truncating matters: 100.0 * 4.35 falls just short of 435 in double,
        // and truncation would give the seeds of 4.34 m/s.
        const std::int64_t seed = firstSeed + kSeedsPerSpeedStep * std::llround(100.0 * speed) + r;
        // Tested on the 64-bit sum, before the seed is narrowed to 32 bits for SeededCase.
        if (seed < INT32_MIN || seed > INT32_MAX)
          v.fail("set.first_seed",
                 formatInCLocale("%lld%s gives seed %lld at %g m/s, beyond the 32-bit seeds "
                                 "(-2147483648 to 2147483647); give a %s set.first_seed",
                                 static_cast<long long>(firstSeed), byDefault.c_str(),
                                 static_cast<long long>(seed), speed,
                                 seed > INT32_MAX ? "smaller" : "larger"));
        PlannedCase planned;
        planned.name = caseName(v, set, speed, seed, r);
        planned.set = set;
        planned.hubSpeed = speed;
        const std::string which = formatInCLocale("set %s at %g m/s, replicate %lld", set.c_str(),
                                                  speed, static_cast<long long>(r));
        const SeededCase seeded{static_cast<std::int32_t>(seed), s, speed, which};
        // emplace leaves an existing entry alone and returns it, so `other` is the earlier case
        // the message compares with.
        if (const auto [other, fresh] = seeds.emplace(drawnSeed(seeded.seed), seeded); !fresh)
          refuseSameBox(v, seeded, other->second);
        if (!names.insert(planned.name).second)
          v.fail("set.name_template", "two cases are named \"" + planned.name +
                                          "\"; give each set its own set.name, or a template "
                                          "with {seed}");
        try {
          RunInputs inputs = caseInputs(v, speed, seed, planned.name, outDir, command, planned);
          inputs.threads = threads;
          // caseInputs leaves its rotor warning in planned.plan, which planRun's result replaces;
          // it is moved out first and put back ahead of the run's own warnings.
          std::vector<std::string> warnings = std::move(planned.plan.warnings);
          planned.plan = planRun(inputs);
          planned.plan.warnings.insert(planned.plan.warnings.begin(), warnings.begin(),
                                       warnings.end());
        } catch (const InputError &e) {
          // The refusals of this file name their place already; a run's name its field.
          if (e.field() == RunField::None)
            throw InputError(RunField::None, std::string(e.what()) + " (" + which + ")");
          // A refused run input is traced back to the key it came from; a field with no key in the
          // table is reported against the file as a whole.
          const std::string key = caseKeyName(e.field());
          throw InputError(RunField::None, (key.empty() ? file.path : v.place(key)) + " (" + which +
                                               "): " + e.message(caseKeyName));
        }
        // Gathered before the case is moved into the plan, as its warnings go with it.
        for (const std::string &warning : planned.plan.warnings)
          plan.warnings.push_back(warning);
        plan.cases.push_back(std::move(planned));
      }
    }
  }
  return plan;
}

// The plan must hold at least one case, since the iterator is dereferenced unchecked. The
// reference points into the plan and lasts no longer than it; of equal boxes the first is
// returned.
const RunParameters &largestBox(const CaseSetPlan &plan) {
  return std::max_element(plan.cases.begin(), plan.cases.end(),
                          [](const PlannedCase &a, const PlannedCase &b) {
                            return a.plan.bufferFloats < b.plan.bufferFloats;
                          })
      ->plan.boxes.front();
}

// Times one small box and scales that time to each case's grid. Only synthesis is covered, not
// scaling to sigma or writing files.
double estimatedSeconds(const CaseSetPlan &plan) {
  if (plan.cases.empty())
    return 0.0;
  RunParameters probe = plan.cases.front().plan.boxes.front();
  probe.pointsLong = 256;
  probe.pointsWide = probe.pointsHigh = 32;
  probe.fieldLength = 256.0f * spacing(plan.cases.front().plan.boxes.front())[0];
  probe.fieldWidth = probe.fieldHeight = 32.0f * spacing(probe)[1];
  // Work grows as N log2 N, as for a Fourier transform. The probe has 2^18 points, so a box of
  // 1024 x 32 x 32 (2^20) counts as 4 * 20 / 18, about 4.4 probes.
  const auto work = [](const RunParameters &p) {
    const double points = static_cast<double>(pointCount(p));
    return points * std::log2(points);
  };
  const auto start = std::chrono::steady_clock::now();
  std::string discardedEcho;
  synthesiseBox(probe, plan.threads, &discardedEcho);
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  double total = 0.0;
  for (const PlannedCase &c : plan.cases)
    total += seconds.count() * work(c.plan.boxes.front()) / work(probe);
  return total;
}

std::string describeCaseSet(const CaseSetPlan &plan, double seconds) {
  const auto mebibytes = [](double bytes) { return bytes / (1024.0 * 1024.0); };
  std::string text = formatInCLocale("%-24s %6s %11s %7s %8s %8s %8s %17s %17s %7s %8s %9s\n",
                                     "case", "U m/s", "seed", "sigma1", "dx m", "dt s", "period s",
                                     "y span m", "z span m", "f_N Hz", "mem MiB", "files MiB");
  double disk = 0.0, memory = 0.0;
  bool chosen = false;
  // memoryNeed takes no thread count, so the plan's is put in force before the loop calls it.
  useThreads(plan.threads);
  for (const PlannedCase &c : plan.cases) {
    const RunParameters &p = c.plan.boxes.front();
    const std::array<float, 3> d = spacing(p);
    // The hub here and the design standard below are read unchecked, so each case must carry both,
    // as the inputs from caseInputs provide.
    const double dx = d[0], dy = d[1], dz = d[2], hub = c.plan.request.description.hub->height;
    // The span covers the gaps between points: 32 points 5 m apart reach 77.5 m to each side, and
    // around a 90 m hub from 12.5 to 167.5 m. The period below counts all points, as the box
    // repeats one spacing after its last.
    const double halfWidth = (p.pointsWide - 1) * dy / 2.0;
    const double halfHeight = (p.pointsHigh - 1) * dz / 2.0;
    double files = 0.0;
    for (const PlannedFile &file : plannedFiles(p, c.plan.request))
      files += static_cast<double>(plannedBytes(file, p));
    const std::optional<MemoryNeed> needed = memoryNeed(p);
    const double need = needed ? static_cast<double>(needed->total()) : 0.0;
    // Files add up over the set, while memory is the largest need of a single box.
    disk += files;
    memory = std::max(memory, need);
    chosen = chosen || c.nxFromSpacing;
    // f_N is the highest frequency the time step resolves, U / (2 dx): 8 m/s with dx 4.6875 m
    // gives about 0.853 Hz.
    text += formatInCLocale(
        "%-24s %6g %11d %7.4g %8.4g %8.4g %8.5g %8.4g..%-7.4g %8.4g..%-7.4g %7.4g %8.1f %9.1f\n",
        c.name.c_str(), c.hubSpeed, static_cast<int>(p.seed),
        c.plan.request.description.designStandard->sigma1, dx, dx / c.hubSpeed,
        p.pointsLong * dx / c.hubSpeed, -halfWidth, halfWidth, hub - halfHeight, hub + halfHeight,
        c.hubSpeed / (2.0 * dx), mebibytes(need), mebibytes(files));
  }
  if (!plan.cases.empty()) {
    const PlannedCase &first = plan.cases.front();
    const RunParameters &p = first.plan.boxes.front();
    text += "files of " + first.name + ":\n";
    for (const PlannedFile &file : plannedFiles(p, first.plan.request)) {
      const double bytes = static_cast<double>(plannedBytes(file, p));
      // Small files are shown in KiB, since 2 KiB would print as 0.0 MiB.
      text += bytes < 1024.0 * 1024.0
                  ? formatInCLocale("  %-40s %10.1f KiB\n", file.name.c_str(), bytes / 1024.0)
                  : formatInCLocale("  %-40s %10.1f MiB\n", file.name.c_str(), mebibytes(bytes));
    }
  }
  if (chosen)
    text += "nx: where grid.nx is not given, the fewest points (a power of two) that keep dx at "
            "most dy\n";
  text += formatInCLocale("boxes %zu, files about %.1f MiB, memory at most %.1f MiB a box, "
                          "synthesis about %.0f s on this machine, index %s\n",
                          plan.cases.size(), mebibytes(disk), mebibytes(memory), seconds,
                          plan.indexFile.c_str());
  return text;
}

} // namespace galevox
