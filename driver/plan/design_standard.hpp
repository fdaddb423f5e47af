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
// Everything is computed in double. The library receives these doubles
// converted as numbers are (driver/base/number_input.hpp), so the same box
// comes from typing the printed values.
#ifndef GALEVOX_DRIVER_PLAN_DESIGN_STANDARD_HPP
#define GALEVOX_DRIVER_PLAN_DESIGN_STANDARD_HPP

#include <optional>
#include <string>

#include "driver/base/number_input.hpp"
#include "driver/box/design_standard_values.hpp"

namespace galevox {

// The inputs as a front end collected them; empty is an input not given.
struct DesignStandardInputs {
  std::string turbineClass;        // I, II or III
  std::string category;            // A+, A, B or C
  std::optional<NumberInput> iref; // in place of the category
  std::string model;               // NTM, ETM or EWM
  std::optional<NumberInput> hubSpeed, hubHeight;

  // The route is taken when a model, class, category or Iref is given.
  bool given() const {
    return !(model.empty() && turbineClass.empty() && category.empty() && !iref);
  }
};

// Derives the tensor. Throws InputError naming the input: an unknown class,
// category or model, a speed, height or Iref that is not a finite number
// above 0, ETM without a turbine class, a missing hub speed, height or model,
// or both a category and Iref.
DesignStandard deriveDesignStandard(const DesignStandardInputs &inputs);

} // namespace galevox

#endif
