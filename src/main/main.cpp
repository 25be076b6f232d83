// quillon: turns Varomet raw rows into solar spectra and atmospheric quantities.
//
// Without arguments it processes every raw data file beside the executable
// (batch mode); with "d" or "g" and one record text it processes that single
// measurement (command mode). Every way out ends with status 0; failures are
// the "ERROR: " lines on standard output. --version and --help print and end
// at once.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "batch/process_data.h"
#include "batch/start_up.h"
#include "command_mode/command_record.h"
#include "command_mode/result_output.h"
#include "console/logger.h"
#include "console/process_exit.h"
#include "spectra_file/netcdf_codec.h"
#include "records/version.h"

namespace {

using console::ExitNow;
using console::ExitWithPause;
using console::PrintError;

constexpr const char* kRule = "-----------------------------------------------------------";
constexpr const char* kTitle = "Quillon - Varomet solar spectrum processing";

void line(const std::string& text) { std::printf("%s\n", text.c_str()); }

constexpr const char* kHelp =
    "usage: quillon                     batch mode\n"
    "       quillon d|g \"RECORD\"        command mode, one record of a direct (d) or global (g) instrument\n"
    "       quillon --version | --help\n"
    "\n"
    "Batch mode reads user_settings.ini, the one VMET_Calibration_SN<serial>.json, atmParam.data and\n"
    "every *_VMET_Raw_Data_SN<serial>.csv from the folder that holds this program (not the working\n"
    "folder). It writes spectra to \"Processed Data/<Direct|Global>/spectra/<YYYYMMDD>/\", one summary per\n"
    "raw file to \"Processed Data/<Direct|Global>/daily summary files/\" and moves each processed raw\n"
    "file to archive/, all beside the program.\n"
    "Command mode reads RECORD (timestamp, time zone, housekeeping values, channel voltages, output\n"
    "file, calibration file; comma-separated), the settings and atmParam.data beside the program, and\n"
    "writes the output file the record names.\n"
    "Every run ends with status 0; failures are the lines that begin with \"ERROR: \".\n"
    "\n"
    "Example (batch mode, in a station folder that holds a copy of this program):\n"
    "  cd demo/direct && ./quillon\n";

// --version and --help answer and end without the pause.
void answerInformationRequest(const std::string& arg) {
    if (arg == "--version") {
        line("quillon " + std::string(records::VersionText()));
        ExitNow();
    }
    if (arg == "--help") {
        std::fputs(kHelp, stdout);
        ExitNow();
    }
}

[[noreturn]] void runBatch() {
    const auto start = batch::Initialize();
    if (start.error) ExitWithPause();

    for (const std::string text : {" ", kRule, " ", kTitle, " ", " ", kRule, " "}) line(text);
    line("The Varomet SN" + std::to_string(start.calibration.SerialNumber) + " is detected.");
    for (const std::string text : {" ", kRule, " "}) line(text);

    if (batch::ProcessData(start.settings, start.calibration, start.instrument, start.tables)) {
        // A daily spectra file whose close failed stays in the NetCDF
        // library's tables; its exit handler would crash on it.
        ExitWithPause(spectra_file::NetcdfCloseFailed() ? console::ExitHandlers::Skip : console::ExitHandlers::Run);
    }

    for (const std::string text : {" ", kRule, " "}) line(text);
    line("All data has been processed, the application will close now.");
    ExitWithPause();
}

[[noreturn]] void runCommand(const std::vector<std::string>& args) {
    if (args.size() < 2) {
        PrintError("No record text: command mode needs the record as the argument after \"" + args[0] + "\".");
        ExitNow();
    }
    records::RawData rawdata;
    const auto paths = command_mode::GetRawData(args, rawdata);
    if (paths.error) {
        PrintError(paths.error->text);
        ExitNow();
    }
    const auto start = command_mode::Initialize(paths.calibration_file);
    if (start.error) {
        PrintError(start.error->text);
        ExitWithPause();
    }

    const bool direct = args[0] == "d";
    if (!direct && args[0] != "g") ExitNow();

    records::ProcessedData processed;
    const auto row = direct ? command_mode::GetDirectProcessData(rawdata, start.settings, start.calibration,
                                                                 start.instrument, start.tables, processed)
                            : command_mode::GetGlobalProcessData(rawdata, start.settings, start.calibration,
                                                                 start.instrument, start.tables, processed);
    if (row.error) {
        PrintError(row.error->text);
        ExitWithPause();
    }
    const auto written = direct ? command_mode::WriteDirectoutput(processed, row.spectrumAvailable, paths.output_file)
                                : command_mode::WriteGlobaloutput(processed, row.spectrumAvailable, paths.output_file);
    if (written) {
        PrintError(written->text);
        ExitWithPause();
    }
    ExitNow();
}

}  // namespace

int main(int argc, char** argv) {
    // A console that goes away (quillon | head) must not end the processing:
    // a write to a closed pipe then fails with EPIPE and is ignored.
    std::signal(SIGPIPE, SIG_IGN);
    if (argc < 2) runBatch();
    answerInformationRequest(argv[1]);
    runCommand(std::vector<std::string>(argv + 1, argv + argc));
}
