/*
 * Checks the text that WriteDirectoutput and WriteGlobaloutput send to standard output or to a
 * spectrum file. Two builders supply fixed results, and run captures what a call prints together
 * with the error it returns, so the tests can compare whole lines exactly. An output path of "-1"
 * stands for standard output. The direct writer prints its line only then, whereas the global
 * writer also prints it beside a file, unless that file cannot be written.
 */
#include "command_mode/result_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/scratch_folder.h"

namespace {

using command_mode::WriteDirectoutput;
using command_mode::WriteGlobaloutput;
using testsupport::ScratchFolder;

// Several values carry more digits than the line prints, so rounding shows: 84.125 is an exact
// binary tie and comes out as 84.12. External_Humidity and Rayleigh_transmission are set although
// neither appears in the expected direct output.
records::ProcessedData directResult() {
    records::ProcessedData p;
    p.Timestamp = records::DateTime::FromFields(2021, 3, 15, 10, 5, 7);
    p.Timezone = -7;
    p.Elevation = 45.12345;
    p.Azimuth = 180.5;
    p.External_Temperature = 21.456;
    p.Pressure = 84.125;
    p.Internal_Temperature = 30;
    p.External_Humidity = 1;
    p.Internal_Humidity = 12.34;
    p.Irr_4000 = 900.5;
    p.O3 = 0.3;
    // Printed as 12.34, ten times the stored number; likewise the O3 value of 0.3 prints as 300.
    p.H2o = 1.234;
    p.Irr_spectrum.assign(3721, 1.5);
    p.Aod_spectrum.resize(3721);
    // Index i belongs to wavelength 280 + i nm, and each sample differs, so reading a wrong index
    // would show: 368 nm is i = 88 and prints as 0.0088, 1024 nm is i = 744 and prints as 0.0744.
    for (std::size_t i = 0; i < p.Aod_spectrum.size(); ++i) p.Aod_spectrum[i] = i / 10000.0;
    p.O3_spectrum.assign(3721, 0.9);
    p.H2o_spectrum.assign(3721, 0.8);
    p.Rayleigh_transmission.assign(3721, 0.7);
    p.Channel_Current = {1, 2, 3, 4, 5, 6.0005};
    return p;
}

records::ProcessedData globalResult(std::size_t channels) {
    records::ProcessedData p;
    p.Timestamp = records::DateTime::FromFields(2021, 3, 15, 10, 5, 7);
    p.Timezone = 1;
    p.Elevation = 10;
    p.Azimuth = 90;
    p.External_Temperature = 5;
    p.Pressure = 100;
    p.External_Humidity = 50;
    p.Internal_Temperature = 20;
    p.Internal_Humidity = 10.125;
    p.Irr_4000 = 300;
    p.Irr_spectrum = {0.25, 0.5};
    // Channel 1 holds 1, channel 2 holds 2 and so on, which makes a swapped or dropped column
    // visible.
    for (std::size_t i = 0; i < channels; ++i) p.Channel_Current.push_back(i + 1);
    return p;
}

struct Output {
    std::string console;
    records::MaybeError error;
};

// GoogleTest allows one stdout capture at a time, so the capture opened here is also closed here
// before another run can start.
template <typename Write>
Output run(Write write) {
    testing::internal::CaptureStdout();
    auto error = write();
    return {testing::internal::GetCapturedStdout(), error};
}

TEST(ResultOutput, DirectToStandardOutputWithAndWithoutSpectrum) {
    const auto with = run([] { return WriteDirectoutput(directResult(), true, "-1"); });
    EXPECT_FALSE(with.error);
    EXPECT_EQ(with.console,
              "2021-03-15 10:05:07,-7.0,45.123,180.500,21.46,84.12,30.00,12.3,900.50,300,12.34,"
              "0.0088,0.0132,0.0220,0.0395,0.0582,0.0744,1.000,2.000,3.000,4.000,5.000,6.000\n");

    // No air mass, no ozone correction for serial 119: the line does not depend on the instrument.
    auto noSpectrum = directResult();
    // The copied result still holds its spectra, ozone and water, yet with a false flag those
    // columns must print -1 while the currents keep their values.
    noSpectrum.Elevation = -1;
    const auto without = run([&] { return WriteDirectoutput(noSpectrum, false, "-1"); });
    EXPECT_FALSE(without.error);
    EXPECT_EQ(without.console,
              "2021-03-15 10:05:07,-7.0,-1.000,180.500,21.46,84.12,30.00,12.3,-1.00,-1,-1.00,"
              "-1.0000,-1.0000,-1.0000,-1.0000,-1.0000,-1.0000,1.000,2.000,3.000,4.000,5.000,6.000\n");
}

TEST(ResultOutput, DirectToAFileWritesTheFourColumnsAndNoLine) {
    ScratchFolder folder;
    const auto file = folder.path() / "out.csv";
    const auto out = run([&] { return WriteDirectoutput(directResult(), true, file.string()); });
    EXPECT_FALSE(out.error);
    EXPECT_EQ(out.console, "");
    const std::string text = folder.Read("out.csv");
    EXPECT_EQ(text.substr(0, text.find('\n') + 1),
              "Spectral irradiance from 280-4000nm (W/m2/nm),Aerosol optical depth,Ozone transmission,"
              "Water vapour transmission\n");
    // One header plus 3721 samples. The row sought next is i = 1, whose optical depth is 0.0001.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3722);
    EXPECT_NE(text.find("\n1.500E+00,1.000E-04,9.000E-01,8.000E-01\n"), std::string::npos);

    // Without a spectrum nothing at all is written.
    std::filesystem::remove(file);
    const auto nothing = run([&] { return WriteDirectoutput(directResult(), false, file.string()); });
    EXPECT_FALSE(nothing.error);
    EXPECT_EQ(nothing.console, "");
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(ResultOutput, GlobalWritesTheFileWhenAskedAndAlwaysTheLine) {
    ScratchFolder folder;
    const auto file = folder.path() / "g.csv";
    const std::string line =
        "2021-03-15 10:05:07,1.0,10.000,90.000,5.00,100.00,50.0,20.00,10.12,300.00,"
        "1.000000,2.000000,3.000000,4.000000,5.000000,6.000000,7.000000,8.000000,9.000000\n";
    const auto withFile = run([&] { return WriteGlobaloutput(globalResult(9), true, file.string()); });
    EXPECT_FALSE(withFile.error);
    EXPECT_EQ(withFile.console, line);
    EXPECT_EQ(folder.Read("g.csv"), "Spectral irradiance from 280-4000nm (W/m2/nm)\n2.500E-01\n5.000E-01\n");

    // Removed so that the existence check below can only see a file made by the second call.
    std::filesystem::remove(file);
    const auto noSpectrum = run([&] { return WriteGlobaloutput(globalResult(9), false, file.string()); });
    EXPECT_EQ(noSpectrum.console, line);
    EXPECT_FALSE(std::filesystem::exists(file));

    // Seven currents are filled up with -1 to the nine fixed columns.
    const auto seven = run([&] { return WriteGlobaloutput(globalResult(7), true, "-1"); });
    EXPECT_EQ(seven.console,
              "2021-03-15 10:05:07,1.0,10.000,90.000,5.00,100.00,50.0,20.00,10.12,300.00,"
              "1.000000,2.000000,3.000000,4.000000,5.000000,6.000000,7.000000,-1.000000,-1.000000\n");
}

TEST(ResultOutput, AnOutputPathInAMissingFolderGivesTheLineHolding1AndNoResultLine) {
    ScratchFolder folder;
    const auto file = (folder.path() / "missing" / "out.csv").string();
    // Both writes run while the list is built, before the loop body first executes.
    for (const auto& out : {run([&] { return WriteDirectoutput(directResult(), true, file); }),
                            run([&] { return WriteGlobaloutput(globalResult(9), true, file); })}) {
        EXPECT_EQ(out.console, "1\n");
        // Stops the test on a missing error, because the next line dereferences it.
        ASSERT_TRUE(out.error);
        EXPECT_NE(out.error->text.find(file), std::string::npos) << out.error->text;
    }
}

}  // namespace
