// tools/quicklook end to end: a small results folder made by code (a direct
// daily summary, one spectrum file), run the way a user runs it. The plots'
// looks are checked by eye; these tests hold what breaks a run: gnuplot
// refuses an axis without a single value, so a day on which quillon reported
// no aerosol at all must still be drawn, and so must a day of one row (an
// empty time range); a multi-day truth file and the screened CSV of
// varomet-products must be taken in without a complaint.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/scratch_folder.h"

namespace {

const std::string kSummaryHeader =
    "Time stamp,Time zone (hr),Elevation (deg),Azimuth (deg),Ambient temperature (C),Ambient pressure (kPa),"
    "Internal temperature (C),Internal humidity (%),DNI (W/m2),O3 (DU),H2O (mm),AOD 368 nm,AOD 412 nm,AOD 500 nm,"
    "AOD 675 nm,AOD 862 nm,AOD 1024 nm,I1 (uA),I2 (uA),I3 (uA),I4 (uA),I5 (uA),I6 (uA)";

// Rows every 5 minutes from 10:00 local time on 15 June 2021 (UTC-7); with
// aerosol, AOD(500) 0.1 with an Angstrom exponent of 1.3, ozone and water;
// without, the -1 of rows the clearness screen rejected.
std::string summary(bool aerosol, int rows) {
    std::string text = kSummaryHeader + "\n";
    for (int m = 0; m < 5 * rows; m += 5) {
        char row[512];
        if (aerosol) {
            std::snprintf(row, sizeof row,
                          "2021-06-15 10:%02d:00,-7.0,%.3f,120.000,20.00,83.20,25.00,30.0,%.2f,316,12.50,"
                          "1.583E-01,1.290E-01,1.000E-01,6.731E-02,4.977E-02,3.962E-02,1.0,1.0,1.0,1.0,1.0,1.0\n",
                          m, 55.0 + m * 0.1, 900.0 + m);
        } else {
            std::snprintf(row, sizeof row,
                          "2021-06-15 10:%02d:00,-7.0,%.3f,120.000,20.00,83.20,25.00,30.0,%.2f,-1,-1.00,"
                          "-1.000E+00,-1.000E+00,-1.000E+00,-1.000E+00,-1.000E+00,-1.000E+00,1.0,1.0,1.0,1.0,1.0,1.0\n",
                          m, 55.0 + m * 0.1, 200.0 + m);
        }
        text += row;
    }
    return text;
}

// A truth file of varomet-sim over two days, one row an hour.
std::string twoDayTruth() {
    std::string text = "Time stamp,Elevation (deg),DNI (W/m2),GHI (W/m2),AOD 500 nm,O3 (DU),H2O (mm)\n";
    for (int day = 15; day <= 16; ++day) {
        for (int h = 0; h < 24; ++h) {
            char row[200];
            std::snprintf(row, sizeof row, "2021-06-%02d %02d:00:00,%.3f,%.2f,-1.00,0.1000,316.0,12.50\n", day, h,
                          h >= 6 && h <= 18 ? 40.0 : -10.0, h >= 6 && h <= 18 ? 900.0 : -1.0);
            text += row;
        }
    }
    return text;
}

// The screened CSV of varomet-products: every third row flagged.
std::string screened() {
    std::string text = "Time (UTC),Local time,Elevation (deg),DNI (W/m2),AOD 500 nm,Angstrom exponent,Quality flags\n";
    for (int m = 0, i = 0; m < 60; m += 5, ++i) {
        char row[200];
        std::snprintf(row, sizeof row, "2021-06-15T17:%02d:00Z,2021-06-15 10:%02d:00,55.0,900.00,0.1,1.3,%d\n", m, m,
                      i % 3 == 0 ? 8 : 0);
        text += row;
    }
    return text;
}

std::string spectrum() {
    std::string text = "Spectral irradiance from 280-4000nm (W/m2/nm),Aerosol optical depth,Ozone transmission,"
                       "Water vapour transmission\n";
    for (int j = 0; j < 3721; ++j) text += j < 20 ? "0.000E+00,1.0E-01,9.0E-01,1.0E+00\n" : "1.000E+00,1.0E-01,9.9E-01,9.5E-01\n";
    return text;
}

bool isPng(const testsupport::ScratchFolder& folder, const std::string& name) {
    return folder.Read(name).rfind("\x89PNG", 0) == 0;
}

TEST(Quicklook, DrawsTheDayAndItsSpectraFromSummaryTruthAndProducts) {
    struct Case {
        const char* what;
        bool aerosol, truth, products;
        int rows;
    } const cases[] = {
        {"a clear day with a two-day truth file and the products", true, true, true, 12},
        {"a day without any reported aerosol, ozone or water", false, false, false, 12},
        {"the same with the products and a truth file", false, true, true, 12},
        {"a day of a single row", true, true, false, 1},
    };
    if (std::system("command -v gnuplot >/dev/null 2>&1") != 0) GTEST_SKIP() << "gnuplot is not installed";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScratchFolder folder;
        folder.Write("Processed Data/Direct/daily summary files/2021-06-15_VMET_Data_SN120.csv", summary(c.aerosol, c.rows));
        folder.Write("Processed Data/Direct/spectra/20210615/2021-06-15_10-00-00_VMET_Spectrum_SN120.csv", spectrum());
        std::vector<std::string> args{"Processed Data/Direct"};
        if (c.truth) {
            folder.Write("simulated_truth_SN120.csv", twoDayTruth());
            args.insert(args.end(), {"--truth", "simulated_truth_SN120.csv"});
        }
        if (c.products) {
            folder.Write("products/2021-06-15_VMET_SN120_screened.csv", screened());
            args.insert(args.end(), {"--products", "products"});
        }
        const auto run = testsupport::RunProgram(QUICKLOOK_SCRIPT, args, folder.path());
        EXPECT_EQ(run.exit_status, 0) << run.output;
        // Only the paths of the two PNGs: no gnuplot warning, no refusal.
        const std::string plots = (folder.path() / "Processed Data/Direct/quicklook").string();
        EXPECT_EQ(run.output, plots + "/2021-06-15_VMET_Data_SN120.png\n" + plots +
                                  "/2021-06-15_VMET_Data_SN120_spectra.png\n");
        EXPECT_TRUE(isPng(folder, "Processed Data/Direct/quicklook/2021-06-15_VMET_Data_SN120.png"));
        EXPECT_TRUE(isPng(folder, "Processed Data/Direct/quicklook/2021-06-15_VMET_Data_SN120_spectra.png"));
    }
}

// The daily NetCDF file of a day, as varomet-products writes its flags
// (ncgen's text form): 12 rows five minutes apart from 17:00 UTC, the site
// at UTC-7, every third row flagged and without an Angstrom exponent.
std::string netcdfText() {
    std::string times, flags, alpha;
    for (int i = 0; i < 12; ++i) {
        const char* sep = i ? ", " : "";
        times += sep + std::to_string(1623776400 + 300 * i);
        flags += sep + std::to_string(i % 3 == 0 ? 8 : 0);
        alpha += sep + std::string(i % 3 == 0 ? "_" : "1.25");
    }
    return "netcdf day {\ndimensions:\n time = 12 ;\nvariables:\n double time(time) ;\n"
           "  time:units = \"seconds since 1970-01-01 00:00:00\" ;\n double time_zone(time) ;\n"
           " int quality_flags(time) ;\n double angstrom_exponent(time) ;\n  angstrom_exponent:_FillValue = -999. ;\n"
           "data:\n time = " + times + " ;\n time_zone = -7, -7, -7, -7, -7, -7, -7, -7, -7, -7, -7, -7 ;\n"
           " quality_flags = " + flags + " ;\n angstrom_exponent = " + alpha + " ;\n}\n";
}

// Without --products the station's own products folder is looked in, and a
// day with only its NetCDF file (no screened CSV) has its flags and Angstrom
// exponent read from it, on the station clock.
TEST(Quicklook, FlagsComeFromTheStationsNetcdfWithoutProducts) {
    if (std::system("command -v gnuplot >/dev/null 2>&1 && command -v ncgen >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "gnuplot or ncgen (netcdf-bin) is not installed";
    testsupport::ScratchFolder folder;
    folder.Write("station/Processed Data/Direct/daily summary files/2021-06-15_VMET_Data_SN120.csv", summary(true, 12));
    folder.Write("station/user_settings.ini", "Altitude <1650> m\nLongitude <-105.18> degrees\nLatitude <39.74> degrees\n");
    folder.Write("day.cdl", netcdfText());
    std::filesystem::create_directories(folder.path() / "station/products");
    ASSERT_EQ(testsupport::RunProgram("/usr/bin/ncgen", {"-o", "station/products/2021-06-15_VMET_SN120.nc", "day.cdl"},
                                      folder.path())
                  .exit_status,
              0);
    const auto flags = testsupport::RunProgram(std::filesystem::path(QUICKLOOK_SCRIPT).parent_path() / "quicklook-flags",
                                               {"station/products/2021-06-15_VMET_SN120.nc"}, folder.path());
    EXPECT_EQ(flags.exit_status, 0) << flags.output;
    EXPECT_EQ(flags.output.substr(0, flags.output.find("2021-06-15 10:10:00")),
              "Local time,Angstrom exponent,Quality flags\n2021-06-15 10:00:00,,8\n2021-06-15 10:05:00,1.25,0\n");
    const auto run = testsupport::RunProgram(QUICKLOOK_SCRIPT, {"station/Processed Data/Direct"}, folder.path());
    EXPECT_EQ(run.exit_status, 0) << run.output;
    const std::string plots = (folder.path() / "station/Processed Data/Direct/quicklook").string();
    EXPECT_EQ(run.output, plots + "/2021-06-15_VMET_Data_SN120.png\n");
    EXPECT_TRUE(isPng(folder, "station/Processed Data/Direct/quicklook/2021-06-15_VMET_Data_SN120.png"));

    // That file is the one read: a damaged one is named, and the day drawn without flags.
    folder.Write("station/products/2021-06-15_VMET_SN120.nc", "not a NetCDF file");
    const auto damaged = testsupport::RunProgram(QUICKLOOK_SCRIPT, {"station/Processed Data/Direct"}, folder.path());
    EXPECT_EQ(damaged.exit_status, 0) << damaged.output;
    EXPECT_NE(damaged.output.find("/station/products/2021-06-15_VMET_SN120.nc: "), std::string::npos)
        << damaged.output;
}

// Folder and station names reach gnuplot only as quoted strings: a quote, gnuplot's
// system(), a backquote, $(...), a comma and a backslash in them run nothing
// and the plots are drawn.
TEST(Quicklook, HostileFolderNamesRunNothing) {
    if (std::system("command -v gnuplot >/dev/null 2>&1") != 0) GTEST_SKIP() << "gnuplot is not installed";
    testsupport::ScratchFolder folder;
    const std::string station = "st'; system('touch quote-ran'); x='";
    const std::string out = "-out `touch bq-ran` $(touch dollar-ran), \\";
    folder.Write(station + "/Processed Data/Direct/daily summary files/2021-06-15_VMET_Data_SN120.csv",
                 summary(true, 12));
    folder.Write(station + "/Processed Data/Direct/spectra/20210615/2021-06-15_10-00-00_VMET_Spectrum_SN120.csv",
                 spectrum());
    // The station's name goes into the titles.
    folder.Write(station + "/station_metadata.ini", "station_name = roof'; system('touch name-ran'); y='\n");
    const auto run = testsupport::RunProgram(
        QUICKLOOK_SCRIPT, {"./" + station + "/Processed Data/Direct", "--out", "./" + out}, folder.path());
    EXPECT_EQ(run.exit_status, 0) << run.output;
    EXPECT_TRUE(isPng(folder, out + "/2021-06-15_VMET_Data_SN120.png")) << run.output;
    EXPECT_TRUE(isPng(folder, out + "/2021-06-15_VMET_Data_SN120_spectra.png")) << run.output;
    for (const char* ran : {"quote-ran", "bq-ran", "dollar-ran", "name-ran"}) EXPECT_FALSE(std::filesystem::exists(folder.path() / ran)) << ran;
}

}  // namespace
