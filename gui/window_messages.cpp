#include "window_messages.hpp"

std::string windowFieldName(galevox::RunField field) {
  using galevox::RunField;
  switch (field) {
  case RunField::PointsX:
    return "n under u";
  case RunField::PointsY:
    return "n under v";
  case RunField::PointsZ:
    return "n under w";
  case RunField::SpacingX:
    return "dl under u";
  case RunField::SpacingY:
    return "dl under v";
  case RunField::SpacingZ:
    return "dl under w";
  case RunField::AlphaEpsilon:
    return "alfaeps";
  case RunField::L:
    return "L";
  case RunField::Gamma:
    return "gamma";
  case RunField::Seed:
    return "seed";
  case RunField::FileU:
    return "Filename_u";
  case RunField::FileV:
    return "Filename_v";
  case RunField::FileW:
    return "Filename_w";
  default:
    // Inputs the window does not have: their plain words.
    return galevox::plainFieldName(field);
  }
}

QString windowMessage(const std::exception &error) {
  if (const auto *refused = dynamic_cast<const galevox::InputError *>(&error))
    return QString::fromStdString(refused->message(windowFieldName));
  return QString::fromUtf8(error.what());
}
