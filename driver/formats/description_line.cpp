/*
 * Composes the one-line description of a box from its version, seed, tensor values, scaling,
 * design standard and constraints. Scaling and design standard put words in the line even when
 * their record is absent, whereas constraints add nothing then. boxDescriptionLine gives
 * constraintsText the room left of 200 characters, and only the constraint file's name is
 * shortened to fit.
 */
#include "driver/formats/description_line.hpp"

#include <filesystem>

#include "driver/base/library_version.hpp"
#include "driver/base/number_text.hpp"

namespace galevox {
namespace {

std::string scalingText(const std::optional<ScalingRecord> &scaling) {
  if (!scaling)
    return "not scaled";
  const std::array<double, 3> &f = scaling->factors;
  // Both sigma1 methods print f[0] alone, as the one factor for u, v and w; other methods print
  // all three.
  if (scaling->method == "sigma1")
    return formatInCLocale("scaled to sigma1 x%.6g (u v w)", f[0]);
  if (scaling->method == "sigma1_hub")
    return formatInCLocale("scaled to sigma1 at the hub x%.6g (u v w)", f[0]);
  return formatInCLocale("scaled per component x%.6g %.6g %.6g", f[0], f[1], f[2]);
}

std::string designStandardText(const std::optional<DesignStandard> &standard) {
  if (!standard)
    return "no design standard";
  const DesignStandard &s = *standard;
  std::string text = s.model;
  if (!s.turbineClass.empty())
    text += " class " + s.turbineClass;
  // A category stands for its Iref.
  if (!s.category.empty())
    text += " category " + s.category;
  else if (s.model != "EWM")
    text += formatInCLocale(" Iref %.6g", s.iref);
  return text + formatInCLocale(", hub %.6g m/s at %.6g m", s.hubSpeed, s.hubHeight);
}

constexpr std::size_t kLineLimit = 200; // a .bts description's room

// "; constrained by lidar.txt (5 points)": the file's name as printable
// ASCII, shortened with "..." to what the line has room for.
std::string constraintsText(const ConstraintRecord &c, std::size_t room) {
  std::string name = std::filesystem::path(c.file).filename().string();
  // Works byte by byte, so a UTF-8 character of two bytes becomes two question marks, and the
  // length measured below is final.
  for (char &ch : name)
    if (ch < ' ' || ch > '~')
      ch = '?';
  const std::string points = formatInCLocale(" (%d point%s)", c.points, c.points == 1 ? "" : "s");
  const std::string lead = "; constrained by ";
  if (lead.size() + name.size() + points.size() > room) {
    // The comparison comes first because the sizes are unsigned. With room 40 and " (5 points)",
    // 40 - 17 - 11 - 3 keeps 9 characters: "measurements.txt" becomes "measureme...".
    const std::size_t keep =
        room > lead.size() + points.size() + 3 ? room - lead.size() - points.size() - 3 : 0;
    name = keep == 0 ? std::string() : name.substr(0, keep) + "...";
  }
  // This shortest form is returned whatever the room.
  if (name.empty())
    return "; constrained" + points;
  return lead + name + points;
}

} // namespace

std::string boxDescriptionLine(const RunParameters &p, const BoxDescription &d) {
  const std::string line =
      formatInCLocale("Galevox %s, seed %d; alfaeps %.6g L %.6g m Gamma %.6g, hf %s; ",
                      libraryVersion().c_str(), static_cast<int>(p.seed),
                      static_cast<double>(p.alphaEpsilon), static_cast<double>(p.L),
                      static_cast<double>(p.gamma), p.highFrequencyCompensation ? "on" : "off") +
      scalingText(d.scaling) + "; " + designStandardText(d.designStandard);
  if (!d.constraints)
    return line;
  // A line already past the limit passes room 0; a plain subtraction would wrap to a huge size.
  return line +
         constraintsText(*d.constraints, kLineLimit > line.size() ? kLineLimit - line.size() : 0);
}

} // namespace galevox
