/*
 * Builds the text of input errors from pieces that are either literal text or a field. Fields stay
 * symbolic until render, so one message can name them in the words of whichever front end shows
 * it.
 */
#include "driver/base/run_errors.hpp"

namespace galevox {

namespace {

// Wording for messages that do not speak of command-line options. plainFieldName looks fields up
// here, so a new RunField needs a row of its own.
constexpr FieldName kPlainNames[] = {
    {RunField::PointsX, "the points along x"},
    {RunField::PointsY, "the points along y"},
    {RunField::PointsZ, "the points along z"},
    {RunField::SpacingX, "the spacing along x"},
    {RunField::SpacingY, "the spacing along y"},
    {RunField::SpacingZ, "the spacing along z"},
    {RunField::AlphaEpsilon, "alfaeps"},
    {RunField::L, "L"},
    {RunField::Gamma, "gamma"},
    {RunField::Seed, "the seed"},
    {RunField::Seeds, "the seeds"},
    {RunField::FileU, "the u file"},
    {RunField::FileV, "the v file"},
    {RunField::FileW, "the w file"},
    {RunField::TurbineClass, "the turbine class"},
    {RunField::Category, "the turbulence category"},
    {RunField::Iref, "the reference turbulence intensity"},
    {RunField::Model, "the turbulence model"},
    {RunField::HubSpeed, "the hub speed"},
    {RunField::HubHeight, "the hub height"},
    {RunField::ShearExponent, "the shear exponent"},
    {RunField::ScaleToSigma, "the scaling to sigma1"},
    {RunField::TargetSigma, "the target sigmas"},
    {RunField::Format, "the format"},
    {RunField::Compress, "the compression"},
    {RunField::OutDir, "the output folder"},
    {RunField::Constraints, "the constraints"},
};

} // namespace

std::string plainFieldName(RunField field) {
  return nameIn(kPlainNames, field);
}

// Joins the pieces in order and calls `names` for each field: with plainFieldName, PointsX reads
// "the points along x", where a command-line tool can pass a function that gives "--nx".
std::string InputMessage::render(FieldNames names) const {
  std::string text;
  for (const Piece &piece : pieces_)
    text += std::holds_alternative<std::string>(piece) ? std::get<std::string>(piece)
                                                       : names(std::get<RunField>(piece));
  return text;
}

} // namespace galevox
