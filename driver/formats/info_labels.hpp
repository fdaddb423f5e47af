// The info file's labels and the lines they stand on (1-based), one table for
// its writer (box_files.cpp) and its reader (driver/files/box_reader.cpp).
// Lines 2 to 4 hold the u, v, w file names; 5 and 10 are empty.
#ifndef GALEVOX_DRIVER_FORMATS_INFO_LABELS_HPP
#define GALEVOX_DRIVER_FORMATS_INFO_LABELS_HPP

namespace galevox::info {

inline constexpr int kLines = 13;
inline constexpr const char *kFirstLine = "Information about turbulence properties for the files";
inline constexpr int kFirstNameLine = 2;

// A label as the file spells it, and the value's name in messages.
struct ValueLabel {
  int line;
  const char *label, *name;
};
inline constexpr ValueLabel kAlphaEpsilon{6, "AlfaEpsilon: ", "AlfaEpsilon"};
inline constexpr ValueLabel kLengthScale{7, "L_scale:     ", "L_scale"};
inline constexpr ValueLabel kGamma{8, "Gamma:       ", "Gamma"};
inline constexpr ValueLabel kSeed{9, "Seed nr,:    ", "Seed"};

// One line of the box's geometry per axis (x, y, z): its extent, the spacing
// derived from it and the count of points.
struct AxisLabels {
  int line;
  const char *extent, *spacing, *points;             // as the file spells them
  const char *extentName, *spacingName, *pointsName; // in messages
};
inline constexpr AxisLabels kAxes[3] = {
    {11, "Length box :", " Dx :", " Nx :", "Length box", "Dx", "Nx"},
    {12, "Width  box :", "  Dy :", " Ny :", "Width  box", "Dy", "Ny"},
    {13, "Height box :", " Dz :", " Nz :", "Height box", "Dz", "Nz"}};

} // namespace galevox::info

#endif
