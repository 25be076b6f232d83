// varomet-sim FOLDER TRUTH.csv [--noise RELATIVE] [--seed N] [--daylight]
//             [--factor-drift RATE]
//
// Forward simulator of the Varomet. FOLDER is a station folder as quillon
// reads it: user_settings.ini (the site), exactly one
// VMET_Calibration_SN<serial>.json (the instrument: a serial below 1000 is a
// direct instrument with 6 channels, from 1000 a global one with 7 or 9) and
// atmParam.data (the reference tables). TRUTH.csv holds the atmosphere, one
// row per measurement after a header line (see truth_file.h):
//
//   timestamp, time zone (h), pressure (kPa), ambient temperature (C),
//   AOD 500 nm, Angstrom exponent, ozone (DU), water (cm)[, cloud transmittance
//   [, cloud exponent]]
//
// For every row the tool computes the sun's position and the light the
// instrument sees with the processing's own model: the direct normal
// spectrum (extraterrestrial spectrum of the day times the transmittances of
// the truth) for a direct instrument; for a global one that beam times
// sin(elevation) plus the model's diffuse horizontal sky spectrum (its
// reference aerosol scaled to the true AOD at 500 nm). Both are multiplied by
// the cloud transmittance (grey, or the cloud exponent's power law). Each channel's current is the light
// band-integrated against the channel's responsivity (the calibration's own
// factors) times the photodiode area, optionally multiplied by
// 1 + RELATIVE * n with n standard normal
// from a generator seeded with N (default 1), turns the currents into
// voltages with the instrument's conversion and writes the raw data files
// <date>_VMET_Raw_Data_SN<serial>.csv into FOLDER. At night the currents are
// 0; --daylight leaves night rows out. --factor-drift RATE ages the
// instrument: its calibration factors grow by RATE (relative) per year from
// the first truth row, so each current is divided by 1 + RATE * years (a
// filter losing transmission; varomet-langley recovers the drift). It also writes
// simulated_truth_SN<serial>.csv: per row the timestamp (site clock), its
// time zone (h, local = UTC + zone), the elevation, the
// broadband (280-4000 nm, W/m2) direct normal irradiance of the truth (-1 at
// night), its global horizontal irradiance (global instrument; -1 at night
// and for a direct instrument), AOD 500 nm, ozone (DU) and water (mm), for
// comparison with quillon's daily summaries.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "command_line/command_line.h"
#include "file_safety/folder_search.h"
#include "file_safety/replace_file.h"
#include "file_safety/station_lock.h"
#include "forward_simulation.h"
#include "raw_file_writer.h"
#include "reference_data/reference_data.h"
#include "station/calibration_file.h"
#include "station/user_settings.h"
#include "truth_file.h"

namespace {

constexpr const char* kProgram = "varomet-sim";

constexpr const char* kUsage =
    "usage: varomet-sim FOLDER TRUTH.csv [--noise RELATIVE] [--seed N] [--daylight] [--factor-drift RATE]\n"
    "       varomet-sim --version\n";

constexpr const char* kHelp =
    "Forward simulator: writes the raw data files an instrument would record under the atmosphere of TRUTH.csv.\n"
    "\n"
    "  FOLDER       a station folder (user_settings.ini, one VMET_Calibration_SN<serial>.json, atmParam.data);\n"
    "               the raw files and simulated_truth_SN<serial>.csv are written into it\n"
    "  TRUTH.csv    one row per measurement: timestamp, time zone (h), pressure (kPa), temperature (C),\n"
    "               AOD 500 nm, Angstrom exponent, ozone (DU), water (cm, or mm when the header says so)\n"
    "               [, cloud transmittance [, cloud exponent]]\n"
    "  --noise R    relative standard deviation of the channel currents' noise (default 0)\n"
    "  --seed N     seed of the noise generator (default 1)\n"
    "  --daylight   leave the night rows out\n"
    "  --factor-drift RATE\n"
    "               the calibration factors grow by RATE (relative) per year from the first row\n"
    "\n"
    "Exit status: 0 written, 1 failure (named on standard error), 2 bad usage.\n";

// --help ends with it.
constexpr const char* kExample = "varomet-sim demo/direct demo/direct/truth.csv --noise 0.001 --seed 1 --daylight";

int fail(const std::string& text) { return command_line::Fail(kProgram, text); }

// The whole argument as a finite number of at least 0 ("0.001", "1e-3").
std::optional<double> nonNegativeNumber(const char* text) {
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno == ERANGE || !std::isfinite(value) || value < 0) return std::nullopt;
    return value;
}

// The whole argument as an unsigned decimal integer.
std::optional<unsigned long long> unsignedInteger(const char* text) {
    if (*text < '0' || *text > '9') return std::nullopt;  // strtoull would take "-1" and " 1"
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (*end != '\0' || errno == ERANGE) return std::nullopt;
    return value;
}

// The whole argument as a finite number.
std::optional<double> finiteNumber(const char* text) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string badValue(const std::string& option, const std::string& value, const char* expected) {
    return option + " \"" + value + "\" is not " + expected;
}

struct Options {
    std::filesystem::path folder, truth;
    double noise = 0;
    unsigned long long seed = 1;
    bool daylight = false;
    double drift = 0;
};

// The options, or the exit status to end with.
std::variant<Options, int> readCommandLine(int argc, char** argv) {
    Options o;
    using command_line::Values;
    using Refusal = std::optional<std::string>;
    const command_line::Option options[] = {
        {"--noise", 1, [&](Values v) -> Refusal {
             const auto value = nonNegativeNumber(v[0].c_str());
             if (!value) return badValue("--noise", v[0], "a relative noise of 0 or more");
             o.noise = *value;
             return std::nullopt;
         }},
        {"--seed", 1, [&](Values v) -> Refusal {
             const auto value = unsignedInteger(v[0].c_str());
             if (!value) return badValue("--seed", v[0], "an unsigned integer");
             o.seed = *value;
             return std::nullopt;
         }},
        {"--factor-drift", 1, [&](Values v) -> Refusal {
             const auto value = finiteNumber(v[0].c_str());
             if (!value) return badValue("--factor-drift", v[0], "a number");
             o.drift = *value;
             return std::nullopt;
         }},
        {"--daylight", 0, [&](Values) -> Refusal {
             o.daylight = true;
             return std::nullopt;
         }},
    };
    const command_line::Program program{kProgram, kUsage, kHelp, 2, 2, kExample};
    auto read = command_line::ReadCommandLine(program, options, argc, argv);
    if (read.exitStatus) return *read.exitStatus;
    o.folder = read.arguments[0];
    o.truth = read.arguments[1];
    return o;
}

// What the simulation reads from the station folder.
struct Station {
    records::GeoLocation location;
    records::Calibration calibration;
    instrument::Instrument instrument;
    reference_data::ReferenceTables tables;
};

std::variant<Station, records::Error> readStation(const std::filesystem::path& folder) {
    auto settings = station::ReadSettingsFile(folder / "user_settings.ini");
    if (auto* e = std::get_if<records::Error>(&settings)) return *e;
    const auto& site = std::get<station::UserSettings>(settings);
    Station s;
    s.location = records::GeoLocation{site.Latitude, site.Longitude, site.Altitude, 0};

    auto names = file_safety::FindFiles(folder, "VMET_Calibration_SN*.json");
    if (auto* e = std::get_if<records::Error>(&names)) return *e;
    const auto& found = std::get<std::vector<std::string>>(names);
    if (found.size() != 1) return records::Error{"expected exactly one VMET_Calibration_SN*.json in " + folder.string()};
    auto read = station::ReadCalibrationFile(folder / found[0]);
    if (auto* e = std::get_if<records::Error>(&read)) return *e;
    s.calibration = std::move(std::get<records::Calibration>(read));

    s.instrument = instrument::DescribeInstrument(s.calibration.SerialNumber);
    auto loaded = reference_data::LoadDataFrom(folder / "atmParam.data", {site.Latitude}, {site.Longitude},
                                               s.instrument.kind);
    if (auto* e = std::get_if<records::Error>(&loaded)) return *e;
    s.tables = std::move(std::get<reference_data::ReferenceTables>(loaded));
    return s;
}

// The raw rows and the truth summary's text (simulated_truth_SN<serial>.csv).
struct Simulated {
    std::vector<records::RawData> rows;
    std::string truthText;
};

std::variant<Simulated, records::Error> simulate(const std::vector<varometsim::Truth>& truths,
                                                 const forward_model::RowContext& context, const Options& o) {
    std::mt19937_64 rng(o.seed);
    Simulated out;
    // The time stamp is the site clock's, as in the truth and quillon's daily
    // summaries; the zone column says its offset from UTC (local = UTC + offset).
    out.truthText = "Time stamp,Time zone (hr),Elevation (deg),DNI (W/m2),GHI (W/m2),AOD 500 nm,O3 (DU),H2O (mm)\n";
    for (const auto& truth : truths) {
        auto simulated = varometsim::SimulateRow(truth, context);
        if (auto* e = std::get_if<records::Error>(&simulated)) return *e;
        auto& row = std::get<varometsim::SimulatedRow>(simulated);
        if (o.daylight && !row.sunlit) continue;
        if (o.noise > 0 && row.sunlit) varometsim::AddRelativeNoise(row.currents, o.noise, rng);
        if (o.drift != 0) {
            const double scale = varometsim::DriftFactorScale(o.drift, truths.front().timestamp, truth.timestamp);
            for (double& current : row.currents) current = current / scale;
        }
        row.raw.Channel_Voltage = varometsim::VoltagesFromCurrents(row.currents, context.calibration, context.instrument);
        out.rows.push_back(row.raw);
        out.truthText += fmt::format("{},{:g},{:.3f},{:.2f},{:.2f},{:.4f},{:.1f},{:.2f}\n", truth.timestamp.Format(),
                                     truth.timezone, row.elevation, row.broadband, row.globalBroadband, truth.aod500,
                                     truth.ozone, truth.water * 10);
    }
    return out;
}

// The raw files and the truth summary, written under the station folder's
// lock: no quillon run reads or archives the raw files while they are replaced.
records::MaybeError write(const std::filesystem::path& folder, const Station& s, const Simulated& simulated) {
    auto lock = file_safety::LockStationFolder(folder);
    if (auto* e = std::get_if<records::Error>(&lock)) return *e;
    if (auto e = varometsim::WriteRawDataFiles(folder, s.instrument, simulated.rows)) return e;
    const auto truthPath = folder / fmt::format("simulated_truth_SN{}.csv", s.calibration.SerialNumber);
    return file_safety::ReplaceFile(truthPath, simulated.truthText);
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = readCommandLine(argc, argv);
    if (const int* status = std::get_if<int>(&options)) return *status;
    const auto& o = std::get<Options>(options);

    auto station = readStation(o.folder);
    if (auto* e = std::get_if<records::Error>(&station)) return fail(e->text);
    const auto& s = std::get<Station>(station);
    const forward_model::RowContext context{s.instrument, s.tables, s.calibration, s.location};
    auto truths = varometsim::ReadTruthFile(o.truth);
    if (auto* e = std::get_if<records::Error>(&truths)) return fail(e->text);

    auto simulated = simulate(std::get<std::vector<varometsim::Truth>>(truths), context, o);
    if (auto* e = std::get_if<records::Error>(&simulated)) return fail(e->text);
    const auto& rows = std::get<Simulated>(simulated).rows;
    if (auto e = write(o.folder, s, std::get<Simulated>(simulated))) return fail(e->text);
    std::printf("varomet-sim: %zu rows of SN%lld written to %s\n", rows.size(),
                static_cast<long long>(s.calibration.SerialNumber), o.folder.string().c_str());
    return 0;
}
