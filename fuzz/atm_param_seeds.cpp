// Writes the seed streams of the atmParam.data fuzzer into a folder: a few
// tiny records encoded by the project's own encoder, so the repository holds
// no binary seeds. A real atmParam.data is megabytes; these are bytes.
//
//   atm_param_seeds FOLDER
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>

#include "reference_data/atm_param_writer.h"

namespace {

bool write(const std::filesystem::path& folder, const std::string& name, const records::Data& data) {
    if (auto error = reference_data::WriteAtmParam(folder / name, data)) {
        std::fprintf(stderr, "%s\n", error->text.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: atm_param_seeds FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);

    // No tables at all: the stream is the type definitions and an empty value.
    const records::Data empty;

    // A few tables with the values a decoder must carry exactly: signed zero,
    // fractions, extremes, NaN, infinity; an empty row between filled ones.
    records::Data some;
    some.T365nm_10nm = {{300, 301, 302}, {0.5, 0.25, -0.0}};
    some.AM0_orvelle = {{280, 281}, {1.5e308, 4.9e-324}};
    some.O3T = {{}, {std::numeric_limits<double>::quiet_NaN(), INFINITY, -INFINITY}};
    some.WC = {{1}};

    // Every one of the 54 tables a 2 x 3 table: each field's name and value once.
    records::Data all;
    for (numeric::Table* t :
         {&all.T365nm_10nm, &all.T420nm_10nm, &all.T425nm_25nm, &all.T492nm_10nm, &all.T610nm_10nm, &all.T676nm_10nm,
          &all.T780nm_10nm, &all.T880nm_10nm, &all.T940nm_10nm, &all.T950nm_10nm, &all.T1250nm_25nm,
          &all.T1550nm_25nm, &all.AM0_orvelle, &all.BrO, &all.CH2O, &all.CH4, &all.CO, &all.CO2, &all.ClNO, &all.H2O,
          &all.HNO2, &all.HNO3, &all.N, &all.N2, &all.N2O, &all.NH3, &all.NO, &all.NO2, &all.NO3, &all.O2, &all.O3I,
          &all.O3T, &all.O3U, &all.O4, &all.SO2I, &all.SO2U, &all.Si_photodiode_responsivity,
          &all.Si_responsivity_BPW20RF, &all.Si_responsivity_s2386_44k, &all.Ingaas_responsivity_g12180,
          &all.O3_map_01, &all.O3_map_02, &all.O3_map_03, &all.O3_map_04, &all.O3_map_05, &all.O3_map_06,
          &all.O3_map_07, &all.O3_map_08, &all.O3_map_09, &all.O3_map_10, &all.O3_map_11, &all.O3_map_12, &all.IC,
          &all.WC}) {
        *t = {{300, 301, 302}, {1, 2, 3}};
    }

    const bool ok = write(folder, "empty.data", empty) && write(folder, "some.data", some) &&
                    write(folder, "all.data", all);
    return ok ? 0 : 1;
}
