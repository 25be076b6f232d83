// varomet-spectra pack STATION
// varomet-spectra unpack STATION
//
// Converts a station's spectra between the two forms quillon writes: one
// CSV per row (Processed Data/<kind>/spectra/<YYYYMMDD>/...csv, the
// default) and one daily spectra file per station-day and instrument
// (Processed Data/<kind>/spectra/<YYYY-MM-DD>_VMET_Spectra_SN<serial>.nc,
// user_settings.ini's "DailySpectraFile <1>"); docs/outputs.md describes both.
//
//   pack     every day's CSVs into its daily file (merged with a daily file
//            already there, a CSV replacing the row of its time stamp); a
//            day's CSVs are removed only once the daily file is on disk and
//            unpacking it gives every one of them back byte for byte. The
//            rows' time zones come from the day's summaries.
//   unpack   every daily file back into CSVs, byte for byte as quillon
//            writes them; the daily file is removed only once the CSVs are
//            on disk and read back the same.
//
// The run holds the station's lock (no quillon runs meanwhile), follows no
// link at a file it reads or replaces, and writes through temporary files.
// It says one line per day on standard output; a day that fails keeps its
// files, is named with the file (and line) at fault on standard error, and
// the run ends with status 1 after the other days.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <variant>

#include "command_line/command_line.h"
#include "file_safety/station_lock.h"
#include "pack.h"
#include "spectra_file/netcdf_codec.h"
#include "station_spectra.h"
#include "unpack.h"

namespace {

constexpr const char* kUsage =
    "usage: varomet-spectra pack STATION\n"
    "       varomet-spectra unpack STATION\n"
    "       varomet-spectra --version\n";

constexpr const char* kHelp =
    "Packs a station's per-row spectrum CSVs into one daily spectra file (NetCDF-4) per day and instrument,\n"
    "or unpacks the daily files back into CSVs byte for byte as quillon writes them.\n"
    "\n"
    "  pack STATION     every day's CSVs into its daily file; the CSVs are removed once unpacking the file\n"
    "                   gives them back byte for byte (time zones from the day's summaries)\n"
    "  unpack STATION   every daily file into CSVs; the daily file is removed once the CSVs read back\n"
    "\n"
    "Exit status 0 when every day was converted, 1 when one failed (its files stay), 2 on a usage error.\n";

// --help ends with it.
constexpr const char* kExample = "varomet-spectra pack demo/direct";

void print(const std::vector<std::string>& lines, std::FILE* to, bool named) {
    for (const auto& line : lines) std::fprintf(to, "%s%s\n", named ? "varomet-spectra: " : "", line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const command_line::Program program{varomet_spectra::kProgram, kUsage, kHelp, 2, 2, kExample};
    const auto read = command_line::ReadCommandLine(program, {}, argc, argv);
    if (read.exitStatus) return *read.exitStatus;
    const std::string& mode = read.arguments[0];
    if (mode != "pack" && mode != "unpack")
        return command_line::UsageError(program, "\"" + mode + "\" is neither pack nor unpack");
    const std::filesystem::path station = read.arguments[1];
    std::error_code ec;
    if (!std::filesystem::is_directory(station, ec))
        return command_line::Fail(program.name, station.string() + ": not a station folder");
    auto lock = file_safety::LockStationFolder(station);
    if (auto* error = std::get_if<records::Error>(&lock)) return command_line::Fail(program.name, error->text);
    const auto report = mode == "pack" ? varomet_spectra::Pack(station) : varomet_spectra::Unpack(station);
    print(report.done, stdout, false);
    std::fflush(stdout);
    print(report.failures, stderr, true);
    const int status = report.failures.empty() ? 0 : command_line::kFailure;
    if (spectra_file::NetcdfCloseFailed()) {
        // Reported above; the NetCDF library's exit handler would crash on
        // the file whose close failed.
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
