// stationconv <station export>: writes the export's daily raw data files into
// the working directory. The exit status is 0 in every case.
// stationconv --help | --version answer on standard output and end; any other
// single argument is the export's path, also one that begins with "-".
#include <cstdio>
#include <cstring>

#include "stationconv/station_day_file.h"
#include "stationconv/version_text.h"

namespace {

constexpr const char* kHelp =
    "usage: stationconv EXPORT\n"
    "       stationconv --version | --help\n"
    "\n"
    "Converts a station's comma-separated export (time as year, day of year and HHMM) into the daily raw\n"
    "data files of a direct instrument (<date>_VMET_Raw_Data_SN107.csv), written into the working folder.\n"
    "Messages go to standard output. The exit status is 0 in every case, errors included.\n"
    "\n"
    "Example (the daily raw files of an export, written into a station folder):\n"
    "  cd station && stationconv ../export/station_2021.csv\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("stationconv %s\n", QUILLON_VERSION_TEXT);
        return 0;
    }
    if (argc != 2) {
        std::printf("Error: Invalid parameter count specified at command line.\n");
        return 0;
    }
    return stationconv::convert(argv[1], stdout);
}
