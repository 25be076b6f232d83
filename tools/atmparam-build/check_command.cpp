/*
 * Carries out the check subcommand: the command line becomes a Request, the calibration, tables
 * and reference spectrum are loaded, and the forward model's result is printed beside the
 * reference. Control runs straight down RunCheck, where each loading or computing step yields
 * either its result or a records::Error, and the first error ends the run through
 * command_line::Fail. One RowContext serves both the comparison and the retrieval. The retrieval
 * takes its channel currents from the comparison, so the comparison has to come first.
 */
#include "check_command.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "calibration_history/calibration_index.h"
#include "command_line/command_line.h"
#include "file_safety/input_file.h"
#include "instrument/instrument.h"
#include "reference_check.h"
#include "reference_data/reference_data.h"
#include "reference_retrieval.h"
#include "station/calibration_file.h"

namespace atmparam {

namespace {

constexpr const char* kProgram = "atmparam-build";

constexpr const char* kUsage =
    "usage: atmparam-build check ATMPARAM CALIBRATION REFERENCE.csv [--aod500 X] [--alpha-below A] [--alpha-above A]\n"
    "                            [--ozone-du DU] [--water-cm CM] [--pressure-kpa P] [--temperature-c T]\n"
    "                            [--zenith DEG] [--uncertainty PERCENT]\n";

constexpr const char* kHelp =
    "Runs the forward model on the reference tables ATMPARAM (an atmParam.data) for the instrument of\n"
    "CALIBRATION (a VMET_Calibration_SN<serial>.json) under a reference spectrum's documented atmosphere and\n"
    "compares it with REFERENCE.csv (columns \"wavelength\" in nm and \"direct\" in W m-2 nm-1 at 1 AU, e.g.\n"
    "ASTM G173-03): per channel the current's departure (%) and the optical depth the model has too much,\n"
    "the direct normal irradiance over 280-4000 nm and its parts. The atmosphere defaults to G173's\n"
    "(AOD 0.084 at 500 nm, rural aerosol exponents 0.933 below and 1.444 from 500 nm, 343.8 DU, 1.4164 cm,\n"
    "101.325 kPa, 15 C, zenith 48.236 deg); the options change it. A channel is \"outside\" when its current\n"
    "departs by more than the channel current's stated standard uncertainty (default 1.02 %: calibration\n"
    "1 % and noise 0.2 % in quadrature, as the products take them without a calibration history).\n"
    "For a direct instrument the reference's channel currents are then solved as quillon solves a raw row\n"
    "(a sea-level site at 40 N 0 E on 4 April 2021, when the sun stands at the reference's zenith angle) and\n"
    "the retrieved AOD, Angstrom exponent (440-870 nm), ozone and water are set beside the reference's.\n"
    "\n"
    "Exit status: 0 compared (whatever the departures), 1 failure (named on standard error), 2 bad usage.\n";

// --help ends with it.
constexpr const char* kExample =
    "atmparam-build check demo/direct/atmParam.data demo/direct/VMET_Calibration_SN120.json ASTMG173.csv";

// The products' budget of a channel current without a calibration history
// and without enough rows to measure the day's noise: the calibration
// factor's 1 % and varomet-products' default current noise, 0.2 %
// (uncertainty::kDefaultCurrentNoise), in quadrature.
constexpr double kDefaultCurrentNoise = 0.002;
// A fraction: with the calibration's 1 % it is sqrt(0.01^2 + 0.002^2), about 0.0102. The command
// line works in percent, so the value is scaled by 100 on the way in and back again in RunCheck.
const double kStatedChannelUncertainty =
    std::hypot(calibration_history::kDefaultCalibrationUncertainty, kDefaultCurrentNoise);

// The reference CSV and the tables are read whole under these caps.
constexpr std::uintmax_t kMaxReferenceBytes = 32u << 20;

// The whole text has to be a number: strtod stops at the first character it cannot use, so "0.1x"
// leaves end on the x and is refused. Empty text needs its own test, because end then also points
// at the terminator.
std::optional<double> finiteNumber(const std::string& text) {
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so a leftover ERANGE
    // would refuse a good number.
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    // strtod also accepts "nan" and "inf". A NaN let through here would pass the range test in
    // numberOption, since both comparisons are false for it.
    if (text.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(value)) return std::nullopt;
    return value;
}

struct Request {
    std::string atmParam, calibration, reference;
    ReferenceAtmosphere atmosphere = kAstmG173Direct;
    // In percent, while CompareWithReference is given a fraction.
    double uncertainty = 0;
};

// The handler writes straight into target through a captured reference, so target must outlive the
// option. Both bounds are allowed values, and a refused text leaves target unchanged.
command_line::Option numberOption(const char* name, double& target, double low, double high) {
    return {name, 1, [name, &target, low, high](command_line::Values v) -> std::optional<std::string> {
                const auto value = finiteNumber(v[0]);
                if (!value || *value < low || *value > high)
                    return std::string(name) + " \"" + v[0] + "\" is not a number from " + std::to_string(low) +
                           " to " + std::to_string(high);
                target = *value;
                return std::nullopt;
            }};
}

std::variant<Request, int> readCommandLine(int argc, const char* const* argv) {
    Request r;
    // Set before the options are read, so that --uncertainty replaces the default and not the
    // other way round.
    r.uncertainty = 100 * kStatedChannelUncertainty;
    // The options below write through this reference into r, so a quantity without an option keeps
    // its value from kAstmG173Direct.
    auto& a = r.atmosphere;
    const command_line::Option options[] = {
        numberOption("--aod500", a.aod500, 0, 10),          numberOption("--alpha-below", a.alphaBelow500, -3, 5),
        numberOption("--alpha-above", a.alphaAbove500, -3, 5), numberOption("--ozone-du", a.ozoneDu, 0, 2000),
        numberOption("--water-cm", a.waterCm, 0, 10),       numberOption("--pressure-kpa", a.pressureKpa, 10, 120),
        numberOption("--temperature-c", a.temperatureC, -90, 60), numberOption("--zenith", a.zenithDeg, 0, 89),
        numberOption("--uncertainty", r.uncertainty, 0, 100),
    };
    // The two 3s require exactly three operands, which the fixed indices 0 to 2 below rely on.
    const command_line::Program program{kProgram, kUsage, kHelp, 3, 3, kExample};
    auto read = command_line::ReadCommandLine(program, options, argc, argv);
    if (read.exitStatus) return *read.exitStatus;
    r.atmParam = read.arguments[0];
    r.calibration = read.arguments[1];
    r.reference = read.arguments[2];
    return r;
}

}  // namespace

int RunCheck(int argc, const char* const* argv) {
    const auto read = readCommandLine(argc, argv);
    if (const int* status = std::get_if<int>(&read)) return *status;
    const auto& r = std::get<Request>(read);

    // The calibration is read first because its serial number determines the instrument, whose
    // kind LoadDataFrom needs.
    auto calibration = station::ReadCalibrationFile(r.calibration);
    if (auto* e = std::get_if<records::Error>(&calibration)) return command_line::Fail(kProgram, e->text);
    const auto& cal = std::get<records::Calibration>(calibration);
    const auto instrument = instrument::DescribeInstrument(cal.SerialNumber);
    // The site of the retrieval's raw row (its ozone climatology is the
    // retrieval's first guess).
    auto loaded = reference_data::LoadDataFrom(r.atmParam, {kRetrievalSiteLatitude}, {kRetrievalSiteLongitude},
                                               instrument.kind);
    if (auto* e = std::get_if<records::Error>(&loaded)) return command_line::Fail(kProgram, e->text);
    const auto& tables = std::get<reference_data::ReferenceTables>(loaded);

    auto text = file_safety::ReadRegularFile(r.reference, kMaxReferenceBytes, "a reference spectrum");
    if (auto* e = std::get_if<records::Error>(&text)) return command_line::Fail(kProgram, e->text);
    auto spectrum = ReadReferenceSpectrum(std::get<std::string>(text), r.reference);
    if (auto* e = std::get_if<records::Error>(&spectrum)) return command_line::Fail(kProgram, e->text);
    auto onGrid = ReferenceOnGrid(std::get<ReferenceSpectrum>(spectrum), r.reference);
    if (auto* e = std::get_if<records::Error>(&onGrid)) return command_line::Fail(kProgram, e->text);

    // The same latitude and longitude as passed to LoadDataFrom, so the loaded ozone climatology
    // belongs to the place the retrieval solves for.
    const records::GeoLocation site{kRetrievalSiteLatitude, kRetrievalSiteLongitude, 0, 0};
    const forward_model::RowContext context{instrument, tables, cal, site};
    // Percent back to a fraction: 1.02 becomes 0.0102.
    auto comparison = CompareWithReference(context, std::get<numeric::Vector>(onGrid), r.atmosphere, r.uncertainty / 100);
    if (auto* e = std::get_if<records::Error>(&comparison)) return command_line::Fail(kProgram, e->text);
    const auto& compared = std::get<ReferenceComparison>(comparison);
    // Printed before the retrieval starts, so the comparison is still on standard output if the
    // retrieval fails.
    std::fputs(FormatComparison(compared).c_str(), stdout);
    if (instrument.kind != records::InstrumentKind::Direct) return 0;  // the reference is a direct beam

    // These are the reference's currents, not the model's, kept in the comparison's channel order.
    std::vector<double> currents;
    for (const auto& c : compared.channels) currents.push_back(c.referenceCurrent);
    auto retrieved = RetrieveFromReference(context, currents, r.atmosphere);
    if (auto* e = std::get_if<records::Error>(&retrieved)) return command_line::Fail(kProgram, e->text);
    std::fputs(FormatRetrieval(std::get<ReferenceRetrieval>(retrieved), r.atmosphere).c_str(), stdout);
    return 0;
}

}  // namespace atmparam
