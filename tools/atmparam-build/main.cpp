// atmparam-build OUTPUT [E490_FILE]
// atmparam-build check ATMPARAM CALIBRATION REFERENCE.csv [options]
//
// Writes a synthetic, deterministic demonstration atmParam.data to OUTPUT. It
// lets the processing run end to end without an instrument's own file; an
// instrument's atmParam.data replaces it. Every table is physically plausible,
// not a calibrated reference. The tables and where their sources are told:
//
// AM0_orvelle        ASTM E-490 (2000) from python3-pyspectral (default path
//                    below), in 1 nm bins     extraterrestrial_spectrum.h
// T<nm>nm_<nm>nm     the twelve filters       instrument_curves.h
// *_responsivity_*   the detectors            instrument_curves.h
// O2, CO2, CH4, CO, N2, N2O, O4, the trace gases, O3U, O3I, O3T, H2O
//                    SPECTRL2 (Bird and Riordan 1986, spectrl2.h; O2's
//                    bands placed at their band heads, water's band
//                    edges kept out of the windows) and Gaussian bands
//                                             gas_tables.h
// O3_map_MM          ozone climatology        ozone_maps.h
// IC, WC             cloud transmission       cloud_tables.h
// N                  not read by the model; left out.
//
// The check compares any atmParam.data, through the forward model, with a
// published reference spectrum for its documented atmosphere
// (check_command.h, reference_check.h).

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <variant>

#include "check_command.h"
#include "cloud_tables.h"
#include "command_line/command_line.h"
#include "extraterrestrial_spectrum.h"
#include "file_safety/input_file.h"
#include "gas_tables.h"
#include "instrument_curves.h"
#include "ozone_maps.h"
#include "reference_data/atm_param_writer.h"

namespace {

constexpr const char* kProgram = "atmparam-build";

constexpr const char* kUsage =
    "usage: atmparam-build OUTPUT [E490_FILE]\n"
    "       atmparam-build check ATMPARAM CALIBRATION REFERENCE.csv [options] (see atmparam-build check --help)\n"
    "       atmparam-build --version\n";

constexpr const char* kHelp =
    "Writes a synthetic, deterministic demonstration atmParam.data to OUTPUT (the reference tables\n"
    "built from ASTM E-490 and SPECTRL2; E490_FILE defaults to python3-pyspectral's e490_00a.dat).\n"
    "\n"
    "Exit status: 0 written, 1 failure (named on standard error), 2 bad usage.\n";

// --help ends with it.
constexpr const char* kExample = "atmparam-build demo/direct/atmParam.data";

constexpr const char* kDefaultE490 = "/usr/lib/python3/dist-packages/pyspectral/data/e490_00a.dat";

// The E-490 table is about 40 kB.
constexpr std::uintmax_t kMaxSpectrumBytes = 16u << 20;

// AM0_orvelle from the E-490 table at path: opened without blocking, a
// regular file only, read whole under a cap. Each failure is said on
// standard error; false then.
bool readExtraterrestrialSpectrum(const std::string& path, numeric::Table& am0) {
    auto text = file_safety::ReadRegularFile(path, kMaxSpectrumBytes, "an extraterrestrial spectrum table");
    if (auto* e = std::get_if<records::Error>(&text)) command_line::Fail(kProgram, e->text);
    auto* read = std::get_if<std::string>(&text);
    auto spectrum = read ? atmparam::ExtraterrestrialSpectrum(*read) : std::nullopt;
    if (!spectrum) {
        command_line::Fail(kProgram, "cannot read the E-490 spectrum " + path + " (python3-pyspectral)");
        return false;
    }
    am0 = std::move(*spectrum);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string_view(argv[1]) == "check") return atmparam::RunCheck(argc - 1, argv + 1);
    const command_line::Program program{kProgram, kUsage, kHelp, 1, 2, kExample};
    const auto read = command_line::ReadCommandLine(program, {}, argc, argv);
    if (read.exitStatus) return *read.exitStatus;
    const std::string output = read.arguments[0];
    const std::string e490 = read.arguments.size() == 2 ? read.arguments[1] : kDefaultE490;

    records::Data d;
    if (!readExtraterrestrialSpectrum(e490, d.AM0_orvelle)) return command_line::kFailure;
    atmparam::AddFilters(d);
    atmparam::AddDetectors(d);
    atmparam::AddMixedGases(d);
    atmparam::AddTraceGases(d);
    atmparam::AddOzone(d);
    atmparam::AddWaterVapour(d);
    atmparam::AddOzoneMaps(d);
    atmparam::AddCloudTables(d);
    if (auto error = reference_data::WriteAtmParam(output, d)) return command_line::Fail(kProgram, error->text);
    return 0;
}
