// The formats a box is written in: the raw files (u, v, w, info), TurbSim's
// .bts, the Bladed-style .wnd with its summary file, netCDF. With the hub,
// each of the first three gets an InflowWind input file.
#ifndef GALEVOX_DRIVER_BOX_OUTPUT_FORMATS_HPP
#define GALEVOX_DRIVER_BOX_OUTPUT_FORMATS_HPP

namespace galevox {

struct OutputFormats {
  bool raw = true;
  bool bts = false;      // <stem>.bts, needs the hub
  bool wnd = false;      // <stem>.wnd and <stem>.sum, need the hub
  bool netcdf = false;   // <stem>.nc
  bool compress = false; // deflate the netCDF variables
};

} // namespace galevox

#endif
