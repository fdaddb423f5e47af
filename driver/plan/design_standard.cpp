/*
 * Turns the turbine and site inputs of the design-standard route into a turbulence tensor. Inputs
 * are checked first: the model, then the class, the category or Iref, and last the hub speed and
 * height. The model then picks a formula for sigma1, from which alfaeps follows together with the
 * length scale set by the hub height. The finished values are tested against the run's own ranges,
 * so a result the run would refuse is reported in terms of the input behind it.
 */
#include "driver/plan/design_standard.hpp"

#include <cmath>

#include "driver/base/number_text.hpp"
#include "driver/base/run_errors.hpp"
#include "driver/plan/run_checks.hpp"

namespace galevox {
namespace {

struct Named {
  const char *name;
  double value;
};

constexpr Named kReferenceSpeeds[] = {{"I", 50.0}, {"II", 42.5}, {"III", 37.5}};
constexpr Named kCategories[] = {{"A+", 0.18}, {"A", 0.16}, {"B", 0.14}, {"C", 0.12}};
constexpr const char *kModels[] = {"NTM", "ETM", "EWM"};

// Looks a name up by exact, case-sensitive match: "A+" gives 0.18, while "a+" gives nothing. The
// caller turns an empty result into an error naming its own field.
template <std::size_t N>
std::optional<double> valueOf(const Named (&table)[N], const std::string &name) {
  for (const Named &entry : table)
    if (name == entry.name)
      return entry.value;
  return std::nullopt;
}

// A missing input and an unusable one get different messages, since the first has no text to
// quote.
double requirePositive(const std::optional<NumberInput> &input, RunField field, const char *what) {
  if (!input)
    throw InputError(field, {"the design-standard route needs ", field});
  const std::optional<double> value = positiveReal(*input);
  if (!value)
    throw InputError(field,
                     std::string("the ") + what + " must be a finite number above 0 (got \"" +
                         input->text() + "\")",
                     input->text());
  return *value;
}

// The library's float of a derived value, as the run will convert it.
float libraryFloat(double value) {
  // Goes through NumberInput, like the typed fields in convertRunFields, so the range checks judge
  // the same rounded value as the later run checks.
  return static_cast<float>(NumberInput(value).extended(RunField::None));
}

std::string shown(double value) {
  return formatInCLocale("%g", value);
}

// A derived tensor outside the run's ranges is refused naming the input that
// led there, not a tensor option the user never typed.
void checkDerivedTensor(const DesignStandard &d, bool irefTyped) {
  const float L = libraryFloat(d.lengthScale);
  // Written as a negated "inside" test so that NaN is refused too. As L is at most 0.8 * 42 = 33.6
  // m, only the lower limit can be crossed, and so the message gives a least height: 0.01 / 0.56,
  // about 0.018 m.
  if (!(L >= kLRange.low && L <= kLRange.high))
    throw InputError(RunField::HubHeight,
                     {"the design standard's L for ", RunField::HubHeight, " " + shown(d.hubHeight),
                      " m is " + shown(d.lengthScale) + " m, outside " + shown(kLRange.low) +
                          " to " + shown(kLRange.high) + " m; give a hub height of at least " +
                          shown(static_cast<double>(kLRange.low) / (0.8 * 0.7)) + " m"},
                     shortestText(d.hubHeight));
  const float alphaEpsilon = libraryFloat(d.alphaEpsilon);
  if (!(alphaEpsilon >= kAlphaEpsilonRange.low && alphaEpsilon <= kAlphaEpsilonRange.high)) {
    // A category can only supply one of four fixed intensities, so the hub speed is blamed unless
    // Iref itself was typed.
    const RunField cause = irefTyped ? RunField::Iref : RunField::HubSpeed;
    throw InputError(cause,
                     {"the design standard's alfaeps for ", RunField::HubSpeed,
                      " " + shown(d.hubSpeed) + " m/s" +
                          (d.model == "EWM" ? std::string() : " and Iref " + shown(d.iref)) +
                          " is " + shown(d.alphaEpsilon) + ", outside " +
                          shown(kAlphaEpsilonRange.low) + " to " + shown(kAlphaEpsilonRange.high) +
                          "; give a smaller or larger ",
                      cause},
                     cause == RunField::Iref ? shortestText(d.iref) : shortestText(d.hubSpeed));
  }
}

} // namespace

DesignStandard deriveDesignStandard(const DesignStandardInputs &t) {
  DesignStandard d;
  d.model = t.model;
  // The model comes first because it decides which of the other inputs are required, optional or
  // refused.
  if (t.model.empty())
    throw InputError(RunField::Model,
                     {"the design-standard route needs ", RunField::Model, " NTM, ETM or EWM"});
  bool knownModel = false;
  for (const char *model : kModels)
    knownModel = knownModel || t.model == model;
  if (!knownModel)
    throw InputError(RunField::Model,
                     "unknown turbulence model \"" + t.model + "\"; use NTM, ETM or EWM", t.model);

  std::optional<double> referenceSpeed;
  // A class is looked up for every model, so an unknown one is refused even for NTM and EWM, whose
  // sigma1 does not use it.
  if (!t.turbineClass.empty()) {
    referenceSpeed = valueOf(kReferenceSpeeds, t.turbineClass);
    if (!referenceSpeed)
      throw InputError(RunField::TurbineClass,
                       "unknown turbine class \"" + t.turbineClass + "\"; use I, II or III",
                       t.turbineClass);
    d.turbineClass = t.turbineClass;
  }

  if (!t.category.empty() && t.iref)
    throw InputError(RunField::Iref,
                     {"give ", RunField::Category, " or ", RunField::Iref, ", not both"});
  // Checked whatever the model, so that a bad value is never dropped unseen.
  std::optional<double> iref;
  if (!t.category.empty()) {
    iref = valueOf(kCategories, t.category);
    if (!iref)
      throw InputError(RunField::Category,
                       "unknown turbulence category \"" + t.category + "\"; use A+, A, B or C",
                       t.category);
  } else if (t.iref) {
    iref = requirePositive(t.iref, RunField::Iref, "reference turbulence intensity");
  }
  // EWM refuses an intensity, while NTM and ETM require one. Past this chain, iref has been stored
  // in d exactly when the model is not EWM.
  if (d.model == "EWM") {
    if (iref)
      throw InputError(t.iref ? RunField::Iref : RunField::Category,
                       {"the EWM model takes sigma1 from the hub speed alone and does not use ",
                        t.iref ? RunField::Iref : RunField::Category, "; leave it out"});
  } else if (!iref) {
    throw InputError(RunField::Category, {"the " + d.model + " model needs ", RunField::Category,
                                          " A+, A, B or C, or ", RunField::Iref});
  } else {
    // Empty when Iref was typed, as the two exclude each other.
    d.category = t.category;
    d.iref = *iref;
  }
  if (d.model == "ETM" && !referenceSpeed)
    throw InputError(RunField::TurbineClass,
                     {"the ETM model needs ", RunField::TurbineClass, " I, II or III"});

  d.hubSpeed = requirePositive(t.hubSpeed, RunField::HubSpeed, "hub speed (m/s)");
  d.hubHeight = requirePositive(t.hubHeight, RunField::HubHeight, "hub height (m)");

  const double v = d.hubSpeed;
  if (d.model == "NTM") {
    // For Iref 0.16 and V = 10 m/s this is 0.16 * (7.5 + 5.6) = 2.096 m/s.
    d.sigma1 = d.iref * (0.75 * v + 5.6);
  } else if (d.model == "ETM") {
    // referenceSpeed can be dereferenced because ETM without a class was refused above. For class
    // I, Iref 0.16 and V = 10 m/s, the average speed is 10 and sigma1 is 0.32 * (0.072 * 8 * 1 +
    // 10), about 3.38 m/s.
    const double c = 2.0, averageSpeed = 0.2 * *referenceSpeed;
    d.sigma1 = c * d.iref * (0.072 * (averageSpeed / c + 3.0) * (v / c - 4.0) + 10.0);
  } else {
    d.sigma1 = 0.11 * v;
  }
  // The two branches meet at 60 m, where 0.7 * 60 = 42, so the length scale has no jump there.
  const double lambda1 = d.hubHeight <= 60.0 ? 0.7 * d.hubHeight : 42.0;
  d.lengthScale = 0.8 * lambda1;
  d.gamma = 3.9;
  d.sigmaIso = 0.55 * d.sigma1;
  // The level grows with the square of sigma1. With sigma1 = 2.096 and L = 33.6, sigmaIso is
  // 1.1528 and the result is about 0.185. The fractions must stay floating point: 55 / 18 in
  // integers would be 3.
  d.alphaEpsilon =
      55.0 / 18.0 * 0.4754 * d.sigmaIso * d.sigmaIso * std::pow(d.lengthScale, -2.0 / 3.0);
  checkDerivedTensor(d, t.iref.has_value());
  return d;
}

} // namespace galevox
