#include "truth_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <variant>

namespace {

// The water column is read in the unit its header names: mm as in quillon's
// outputs, cm otherwise.
TEST(TruthFile, WaterInTheUnitTheHeaderNames) {
    struct Case {
        const char* waterHeader;
        const char* value;
        double cm;
    };
    const Case cases[] = {{"Water (cm)", "1.4", 1.4}, {"Water (mm)", "14", 1.4}, {"water", "1.4", 1.4}};
    const auto path = std::filesystem::temp_directory_path() / "varomet_sim_truth_file_test.csv";
    for (const auto& c : cases) {
        std::ofstream(path) << "Timestamp,Time zone (hr),Pressure (kPa),Temperature (C),AOD 500 nm,"
                               "Angstrom exponent,Ozone (DU),"
                            << c.waterHeader << "\n2021-06-15 12:00:00,-7,83.2,20,0.08,1.3,320," << c.value << "\n";
        const auto read = varometsim::ReadTruthFile(path);
        ASSERT_TRUE(std::holds_alternative<std::vector<varometsim::Truth>>(read)) << c.waterHeader;
        EXPECT_DOUBLE_EQ(std::get<std::vector<varometsim::Truth>>(read).at(0).water, c.cm) << c.waterHeader;
    }
    std::filesystem::remove(path);
}

}  // namespace
