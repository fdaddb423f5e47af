/*
 * Turns the typed design-standard inputs into tensor parameters, or throws an InputError tied to
 * the offending field. The model is checked first, then class, intensity, hub speed and hub
 * height, so of several bad inputs the first in that order is reported. After the checks, sigma1
 * follows from the model and the length scale from the hub height, and alphaEpsilon combines the
 * two. The functions keep no state between calls.
 */
#include "design_standard.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

#include "run_errors.hpp"

namespace galevox {
namespace {

struct Named {
  const char *name;
  double value;
};

constexpr Named kReferenceSpeeds[] = {{"I", 50.0}, {"II", 42.5}, {"III", 37.5}};
constexpr Named kCategories[] = {{"A+", 0.18}, {"A", 0.16}, {"B", 0.14}, {"C", 0.12}};
constexpr const char *kModels[] = {"NTM", "ETM", "EWM"};

// Matches the whole name, case included: "a+" finds nothing. The caller turns an empty result into
// an error for its own field.
template <std::size_t N>
std::optional<double> valueOf(const Named (&table)[N], const std::string &name) {
  for (const Named &entry : table)
    if (name == entry.name)
      return entry.value;
  return std::nullopt;
}

double requirePositive(const std::string &text, RunField field, const char *what) {
  if (text.empty())
    throw InputError(field, std::string("the design-standard route needs the ") + what);
  const std::optional<double> value = positiveNumber(text);
  if (!value)
    throw InputError(field, std::string("the ") + what +
                                " must be a finite number above 0 (got \"" + text + "\")");
  return *value;
}

} // namespace

// One filled text is enough, so a hub height alone selects this route and deriveDesignStandard
// then asks for the model.
bool usesDesignStandard(const DesignStandardTexts &t) {
  return !(t.turbineClass.empty() && t.category.empty() && t.iref.empty() && t.model.empty() &&
           t.hubSpeed.empty() && t.hubHeight.empty());
}

std::optional<double> positiveNumber(const std::string &text) {
  double value = 0.0;
  const char *end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // from_chars ignores the locale but accepts "inf" and "nan", hence the finite check. Requiring
  // stop at the end rejects trailing text such as "8.5 m/s"; an empty text or an out-of-range
  // number sets error.
  if (error != std::errc() || stop != end || !std::isfinite(value) || !(value > 0.0))
    return std::nullopt;
  return value;
}

std::string shortestText(double value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  // to_chars writes no terminating null, so the length comes from result.ptr.
  return std::string(text, result.ptr);
}

DesignStandard deriveDesignStandard(const DesignStandardTexts &t) {
  DesignStandard d;
  d.model = t.model;
  if (t.model.empty())
    throw InputError(RunField::Model, "the design-standard route needs --turbulence-model "
                                      "NTM, ETM or EWM");
  bool knownModel = false;
  for (const char *model : kModels)
    knownModel = knownModel || t.model == model;
  if (!knownModel)
    throw InputError(RunField::Model,
                     "unknown turbulence model \"" + t.model + "\"; use NTM, ETM or EWM");

  std::optional<double> referenceSpeed;
  if (!t.turbineClass.empty()) {
    referenceSpeed = valueOf(kReferenceSpeeds, t.turbineClass);
    if (!referenceSpeed)
      throw InputError(RunField::TurbineClass,
                       "unknown turbine class \"" + t.turbineClass + "\"; use I, II or III");
    d.turbineClass = t.turbineClass;
  }

  if (!t.category.empty() && !t.iref.empty())
    throw InputError(RunField::Iref, "give --turbulence-category or --iref, not both");
  // EWM takes sigma1 from the hub speed alone, so its iref stays 0 and its category empty.
  if (d.model != "EWM") {
    if (!t.category.empty()) {
      const std::optional<double> iref = valueOf(kCategories, t.category);
      if (!iref)
        throw InputError(RunField::Category,
                         "unknown turbulence category \"" + t.category + "\"; use A+, A, B or C");
      d.category = t.category;
      d.iref = *iref;
    } else if (!t.iref.empty()) {
      d.iref = requirePositive(t.iref, RunField::Iref, "turbulence intensity --iref");
    } else {
      throw InputError(RunField::Category, "the " + d.model +
                                               " model needs --turbulence-category A+, A, B "
                                               "or C, or --iref");
    }
  }
  // Must precede the ETM formula, which dereferences referenceSpeed.
  if (d.model == "ETM" && !referenceSpeed)
    throw InputError(RunField::TurbineClass, "the ETM model needs --turbine-class I, II or III");

  d.hubSpeed = requirePositive(t.hubSpeed, RunField::HubSpeed, "hub speed --hub-speed (m/s)");
  d.hubHeight = requirePositive(t.hubHeight, RunField::HubHeight, "hub height --hub-height (m)");

  const double v = d.hubSpeed;
  if (d.model == "NTM") {
    d.sigma1 = d.iref * (0.75 * v + 5.6);
  } else if (d.model == "ETM") {
    // Class II, Iref 0.16 and V = 10 give averageSpeed 8.5, then 0.32 * (0.072 * 7.25 * 1 + 10) =
    // 3.367 m/s.
    const double c = 2.0, averageSpeed = 0.2 * *referenceSpeed;
    d.sigma1 = c * d.iref * (0.072 * (averageSpeed / c + 3.0) * (v / c - 4.0) + 10.0);
  } else {
    d.sigma1 = 0.11 * v;
  }
  // Both branches meet at 60 m, where 0.7 * 60 = 42, so the length scale has no jump and stays at
  // 33.6 m above.
  const double lambda1 = d.hubHeight <= 60.0 ? 0.7 * d.hubHeight : 42.0;
  d.lengthScale = 0.8 * lambda1;
  d.gamma = 3.9;
  d.sigmaIso = 0.55 * d.sigma1;
  d.alphaEpsilon =
      55.0 / 18.0 * 0.4754 * d.sigmaIso * d.sigmaIso * std::pow(d.lengthScale, -2.0 / 3.0);
  return d;
}

} // namespace galevox
