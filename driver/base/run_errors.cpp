#include "driver/base/run_errors.hpp"

namespace galevox {

std::string plainFieldName(RunField field) {
  switch (field) {
  case RunField::PointsX:
    return "the points along x";
  case RunField::PointsY:
    return "the points along y";
  case RunField::PointsZ:
    return "the points along z";
  case RunField::SpacingX:
    return "the spacing along x";
  case RunField::SpacingY:
    return "the spacing along y";
  case RunField::SpacingZ:
    return "the spacing along z";
  case RunField::AlphaEpsilon:
    return "alfaeps";
  case RunField::L:
    return "L";
  case RunField::Gamma:
    return "gamma";
  case RunField::Seed:
    return "the seed";
  case RunField::Seeds:
    return "the seeds";
  case RunField::FileU:
    return "the u file";
  case RunField::FileV:
    return "the v file";
  case RunField::FileW:
    return "the w file";
  case RunField::TurbineClass:
    return "the turbine class";
  case RunField::Category:
    return "the turbulence category";
  case RunField::Iref:
    return "the reference turbulence intensity";
  case RunField::Model:
    return "the turbulence model";
  case RunField::HubSpeed:
    return "the hub speed";
  case RunField::HubHeight:
    return "the hub height";
  case RunField::ShearExponent:
    return "the shear exponent";
  case RunField::ScaleToSigma:
    return "the scaling to sigma1";
  case RunField::TargetSigma:
    return "the target sigmas";
  case RunField::Format:
    return "the format";
  case RunField::None:
    break;
  }
  return "";
}

std::string InputMessage::render(FieldNames names) const {
  std::string text;
  for (const Piece &piece : pieces_)
    text += std::holds_alternative<std::string>(piece) ? std::get<std::string>(piece)
                                                       : names(std::get<RunField>(piece));
  return text;
}

} // namespace galevox
