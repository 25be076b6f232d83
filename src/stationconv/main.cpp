// stationconv <station export>: writes the export's daily raw data files into
// the working directory. The exit status is 0 in every case.
#include <cstdio>

#include "stationconv/station_day_file.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::printf("Error: Invalid parameter count specified at command line.\n");
        return 0;
    }
    return stationconv::convert(argv[1], stdout);
}
