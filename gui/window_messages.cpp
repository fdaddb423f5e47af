/*
 * Turns an exception into dialog text, handing windowFieldName to a refused input as the callback
 * that names its field.
 */
#include "gui/window_messages.hpp"

#include "driver/base/allocation.hpp"

namespace {

// The fields whose labels differ from the inputs' plain words.
constexpr galevox::FieldName kLabels[] = {
    {galevox::RunField::PointsX, "n under u"},   {galevox::RunField::PointsY, "n under v"},
    {galevox::RunField::PointsZ, "n under w"},   {galevox::RunField::SpacingX, "dl under u"},
    {galevox::RunField::SpacingY, "dl under v"}, {galevox::RunField::SpacingZ, "dl under w"},
    {galevox::RunField::Seed, "seed"},           {galevox::RunField::FileU, "Filename_u"},
    {galevox::RunField::FileV, "Filename_v"},    {galevox::RunField::FileW, "Filename_w"},
};

} // namespace

std::string windowFieldName(galevox::RunField field) {
  const std::string label = galevox::nameIn(kLabels, field);
  // A field with no entry in kLabels yields an empty label and falls back to its plain name;
  // PointsX gives "n under u".
  return label.empty() ? galevox::plainFieldName(field) : label;
}

QString windowMessage(const std::exception &error) {
  // Needs the error's dynamic type: a copy sliced to std::exception would miss this branch and get
  // the general text below.
  if (const auto *refused = dynamic_cast<const galevox::InputError *>(&error))
    return QString::fromStdString(refused->message(windowFieldName));
  return QString::fromStdString(galevox::failureText(error));
}
