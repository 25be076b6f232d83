// Compares the solar position with an independent implementation, pysolar,
// over a year at five sites. pysolar applies its own refraction model, so
// the unrefracted topocentric elevation e0 is compared; the instants are
// handed over in UT1 with pysolar's delta T, so both work on the same
// universal and terrestrial time.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

#include "solar_position/spa.h"
#include "support/run_program.h"

namespace {

TEST(SpaCalculate, AgreesWithPysolarAwayFromTheHorizon) {
    ASSERT_STRNE(PYSOLAR_PYTHON, "") << "no python3 that imports pysolar (install python3-pysolar)";
    const auto run = testsupport::RunProgram(PYSOLAR_PYTHON, {PYSOLAR_REFERENCE_SCRIPT},
                                             std::filesystem::temp_directory_path());
    ASSERT_EQ(run.exit_status, 0) << run.output;

    std::istringstream lines(run.output);
    int instants = 0;
    int compared = 0;
    double worst_elevation = 0;
    double worst_azimuth = 0;
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        solar_position::Spa_data spa;
        double ref_e0 = 0;
        double ref_azimuth = 0;
        in >> spa.Latitude >> spa.Longitude >> spa.Elevation >> spa.Year >> spa.Month >> spa.Day >> spa.Hour >>
            spa.Minute >> spa.Second >> spa.Delta_t >> ref_e0 >> ref_azimuth;
        ASSERT_FALSE(in.fail()) << "unreadable reference line: " << line;
        ++instants;
        spa.Pressure = 1013.25;
        spa.Temperature = 15;
        spa.Atmos_refract = 0.5667;
        spa.Function = solar_position::SPA_ZA;
        ASSERT_EQ(solar_position::Spa_calculate(spa), 0) << line;
        if (ref_e0 <= 5) continue;  // near and below the horizon the comparison says little
        ++compared;

        const double elevation_error = std::fabs(spa.e0 - ref_e0);
        EXPECT_LT(elevation_error, 0.01) << line;
        worst_elevation = std::fmax(worst_elevation, elevation_error);
        // Close to the zenith the azimuth is ill-defined.
        if (ref_e0 < 87) {
            const double azimuth_error = std::fabs(std::remainder(spa.Azimuth - ref_azimuth, 360.0));
            EXPECT_LT(azimuth_error, 0.01) << line;
            worst_azimuth = std::fmax(worst_azimuth, azimuth_error);
        }
    }
    EXPECT_EQ(instants, 5 * 31 * 24);
    EXPECT_GT(compared, 1000);
    RecordProperty("worst_elevation_error_deg", std::to_string(worst_elevation));
    RecordProperty("worst_azimuth_error_deg", std::to_string(worst_azimuth));
    std::printf("pysolar comparison: %d instants, %d above 5 deg, worst |de0| %.6f deg, worst |dazimuth| %.6f deg\n",
                instants, compared, worst_elevation, worst_azimuth);
}

}  // namespace
