/*
 * Builds a fixed-width table of a validation and returns it as one string. A heading gives the
 * grid and the tensor parameters, a note follows if scalings were undone, and the rows set the
 * mean and scatter of the boxes beside the two models.
 */
#include "validate/summary_text.hpp"

#include <cstdio>

#include "validate/seed_ensemble.hpp"

namespace galevox::validate {
namespace {

// The pattern must take exactly four doubles, since snprintf cannot check them. Text beyond 159
// characters would be cut.
std::string format(const char *pattern, double a, double b, double c, double d) {
  char text[160];
  std::snprintf(text, sizeof text, pattern, a, b, c, d);
  return text;
}

} // namespace

std::string summaryText(const ValidationResult &r) {
  const RunParameters &p = r.parameters;
  std::string text = std::to_string(r.boxes.size()) + " boxes of " + std::to_string(p.pointsLong) +
                     " x " + std::to_string(p.pointsWide) + " x " + std::to_string(p.pointsHigh);
  char line[200];
  std::snprintf(line, sizeof line,
                " points over %g x %g x %g, alfaeps %g, L %g, gamma %g, compensation %s\n",
                static_cast<double>(p.fieldLength), static_cast<double>(p.fieldWidth),
                static_cast<double>(p.fieldHeight), static_cast<double>(p.alphaEpsilon),
                static_cast<double>(p.L), static_cast<double>(p.gamma),
                r.highFrequencyCompensation ? "on" : "off");
  text += line;
  const std::string scaling = scalingNote(r);
  // This compares with the exact word scalingNote returns when no box was scaled; the two must
  // change together.
  if (scaling != "none")
    text += "scaling: " + scaling + "; the statistics are those of the boxes as synthesised\n";

  text += "                  box mean   box std  discrete continuum\n";
  for (int q = 0; q < kQuantityCount; ++q) {
    const Scatter box = momentScatter(r.boxes, q);
    // The label is 16 characters wide for a two-letter name, the same as the "%-16s" of the
    // figures below, so that the columns line up.
    text += std::string("<") + kQuantityNames[q] + ">            " +
            format("%10.5g %9.3g %9.5g %9.5g\n", box.mean, box.std, r.discrete.moments[q],
                   r.continuum.moments[q]);
  }
  const auto discrete = figuresOf(r.discrete.moments), continuum = figuresOf(r.continuum.moments);
  for (int f = 0; f < kFigureCount; ++f) {
    const Scatter box = figureScatter(r.boxes, f);
    std::snprintf(line, sizeof line, "%-16s", kFigureNames[f]);
    text +=
        line + format("%10.5g %9.3g %9.5g %9.5g\n", box.mean, box.std, discrete[f], continuum[f]);
  }
  return text;
}

} // namespace galevox::validate
