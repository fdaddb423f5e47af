// Tensor parameters from the wind-turbine design standard's turbulence
// models: the hub-height standard deviation sigma1 of the normal (NTM),
// extreme (ETM) or extreme-wind (EWM) turbulence model for a turbine class and
// turbulence category, and the tensor (alfaeps, L, Gamma) that goes with it.
//
//   NTM: sigma1 = Iref (0.75 V + 5.6)
//   ETM: sigma1 = c Iref (0.072 (Vave/c + 3) (V/c - 4) + 10), c = 2 m/s,
//        Vave = 0.2 Vref, Vref = 50, 42.5, 37.5 m/s for class I, II, III
//   EWM: sigma1 = 0.11 V
//   Lambda1 = 0.7 z for z <= 60 m, else 42 m; L = 0.8 Lambda1; Gamma = 3.9
//   sigma_iso = 0.55 sigma1; alfaeps = (55/18) 0.4754 sigma_iso^2 L^(-2/3)
//
// Everything is computed in double. The library receives the shortest decimal
// texts that read back as these doubles, converted exactly as typed numbers
// are, so the same box comes from typing the printed values.
#ifndef GALEVOX_DESIGN_STANDARD_HPP
#define GALEVOX_DESIGN_STANDARD_HPP

#include <optional>
#include <string>

namespace galevox {

// The inputs as typed; an empty text is an input not given.
struct DesignStandardTexts {
  std::string turbineClass; // I, II or III
  std::string category;     // A+, A, B or C
  std::string iref;         // in place of the category
  std::string model;        // NTM, ETM or EWM
  std::string hubSpeed;     // m/s
  std::string hubHeight;    // m
};

struct DesignStandard {
  std::string turbineClass; // empty when not given (NTM and EWM do not need it)
  std::string category;     // empty when Iref was given directly
  double iref = 0.0;
  std::string model;
  double hubSpeed = 0.0, hubHeight = 0.0;
  double sigma1 = 0.0, sigmaIso = 0.0;
  double lengthScale = 0.0, gamma = 0.0, alphaEpsilon = 0.0;
};

// True when any design-standard input was given.
bool usesDesignStandard(const DesignStandardTexts &texts);

// Derives the tensor. Throws InputError naming the input: an unknown class,
// category or model, a speed or height that is not a finite number above 0,
// ETM without a turbine class, a missing hub speed, height or model, or both
// a category and Iref.
DesignStandard deriveDesignStandard(const DesignStandardTexts &texts);

// The shortest decimal text that reads back as exactly this double.
std::string shortestText(double value);

// A finite decimal number above 0 from a typed text ("." as separator), or
// nothing when the text is not one.
std::optional<double> positiveNumber(const std::string &text);

} // namespace galevox

#endif
