// Writes one small synthesised box in every format for the Python readers:
// box_u.bin, box_v.bin, box_w.bin (raw float32), box.bts, box.wnd with
// box.sum, box.nc (hub, design standard, deflated) and box_plain.nc (no hub,
// not deflated).
//
// write_box FOLDER NX NY NZ DX DY DZ HUB_SPEED HUB_HEIGHT SHEAR_EXPONENT
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>

#include "driver/files/output_file.hpp"
#include "driver/formats/bts_file.hpp"
#include "driver/formats/metadata_file.hpp"
#include "driver/formats/netcdf/netcdf_file.hpp"
#include "driver/formats/wnd_file.hpp"
#include "driver/plan/run_checks.hpp"
#include "driver/run/runner.hpp"

// Turns ten command-line values into one box and passes it through each writer in turn, so readers
// can compare the formats value for value. The parameters are checked before the synthesis, and
// the hub before the .bts and the .wnd file. The encoders share one view of the box's three
// component arrays, so box has to stay alive and unchanged until the last file is written. An
// exception ends the run with status 1, a wrong argument count with 2.
int main(int argc, char **argv) {
  if (argc != 11) {
    std::fprintf(stderr, "usage: write_box FOLDER NX NY NZ DX DY DZ HUB_SPEED HUB_HEIGHT "
                         "SHEAR_EXPONENT\n");
    return 2;
  }
  try {
    const std::string folder = argv[1];
    galevox::RunParameters p;
    p.fileNames = {folder + "/box_u.bin", folder + "/box_v.bin", folder + "/box_w.bin"};
    // atoi and strtof report no error: text without a leading number becomes 0, which goes on to
    // checkRunParameters.
    p.pointsLong = std::atoi(argv[2]);
    p.pointsWide = std::atoi(argv[3]);
    p.pointsHigh = std::atoi(argv[4]);
    // The arguments give spacings while the parameters hold whole extents, so DX 2 with NX 64
    // becomes a length of 128.
    p.fieldLength = std::strtof(argv[5], nullptr) * static_cast<float>(p.pointsLong);
    p.fieldWidth = std::strtof(argv[6], nullptr) * static_cast<float>(p.pointsWide);
    p.fieldHeight = std::strtof(argv[7], nullptr) * static_cast<float>(p.pointsHigh);
    p.alphaEpsilon = 1.0f;
    p.L = 30.0f;
    p.gamma = 3.0f;
    p.seed = 4711;
    galevox::checkRunParameters(p);
    const galevox::Box box = galevox::synthesiseBox(p);
    for (int c = 0; c < 3; ++c) {
      std::ofstream raw(p.fileNames[c], std::ios::binary);
      raw.write(reinterpret_cast<const char *>(box.components[c].data()),
                static_cast<std::streamsize>(box.components[c].size() * sizeof(float)));
      // One test after the write covers a failed open as well, since the stream keeps its failed
      // state.
      if (!raw)
        throw std::runtime_error("cannot write " + p.fileNames[c]);
    }
    const galevox::BoxView view = galevox::BoxView::ofComponents(
        p, {box.components[0].data(), box.components[1].data(), box.components[2].data()});

    galevox::BtsInput bts;
    bts.hub = {std::strtod(argv[8], nullptr), std::strtod(argv[9], nullptr),
               std::strtod(argv[10], nullptr)};
    bts.description = "Galevox test box, seed 4711";
    galevox::checkFullFieldInput(p, bts.hub, ".bts");
    galevox::writeEncodedFile(folder + "/box.bts", "box.bts", [&](galevox::ByteSink &out) {
      galevox::encodeBtsFile(out, p, view, bts, galevox::componentSigmas(view));
    });

    galevox::checkFullFieldInput(p, bts.hub, ".wnd");
    const galevox::WndInput wnd{bts.hub, "Galevox test box, seed 4711"};
    // Computed once and given to both the .wnd and the .sum writer, so the summary describes the
    // scaling used in the binary file.
    const galevox::WndEncoding encoding =
        galevox::wndEncoding(p, view, wnd.hub, galevox::componentSigmas(view));
    galevox::writeEncodedFile(folder + "/box.wnd", "box.wnd", [&](galevox::ByteSink &out) {
      galevox::encodeWndFile(out, p, view, wnd, encoding);
    });
    galevox::writeEncodedFile(folder + "/box.sum", "box.sum", [&](galevox::ByteSink &out) {
      galevox::encodeWndSummary(out, wnd, encoding);
    });

    galevox::DesignStandard standard;
    standard.turbineClass = "II";
    standard.category = "B";
    standard.iref = 0.14;
    standard.model = "NTM";
    standard.hubSpeed = bts.hub.speed;
    standard.hubHeight = bts.hub.height;
    // These match a hub speed of 10 m/s: 0.14 * (0.75 * 10 + 5.6) = 1.834, and 0.55 * 1.834 =
    // 1.0087. They are constants and do not follow HUB_SPEED.
    standard.sigma1 = 1.834;
    standard.sigmaIso = 1.0087;
    const galevox::BoxDescription described{standard,    bts.hub,      std::nullopt,
                                            "write_box", std::nullopt, std::nullopt};
    galevox::writeNetcdfFile(folder + "/box.nc", "box.nc", p, view,
                             {galevox::metadataText(folder + "/box.json", p, described, {}), true});
    galevox::writeNetcdfFile(folder + "/box_plain.nc", "box_plain.nc", p, view,
                             {galevox::metadataText(folder + "/box_plain.json", p, {}, {})});
  } catch (const std::exception &e) {
    // Files finished before the failure stay in the folder, as nothing here removes them.
    std::fprintf(stderr, "write_box: %s\n", e.what());
    return 1;
  }
  return 0;
}
