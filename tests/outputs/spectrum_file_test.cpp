/*
 * Stores the spectrum of single rows below a scratch folder and reads the CSV files back. The
 * row's time stamp gives the date folder and the file name, the instrument gives the kind's
 * folder, the serial in the name and the set of columns. StoreSpectrumDataIn returns an error or
 * nothing, so ASSERT_FALSE on its result means that the file was stored. The failure tests also
 * capture standard output, where a failed store writes a line holding 1.
 */
#include "outputs/spectrum_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/scratch_folder.h"

namespace {

using instrument::DescribeInstrument;

using outputs::StoreSpectrumDataIn;
using testsupport::ScratchFolder;

// Three wavelengths are enough to show the layout; every column has its own values.
records::ProcessedData threePointRow(int hour) {
    records::ProcessedData row;
    row.Timestamp = records::DateTime::FromFields(2021, 3, 15, hour, 5, 7);
    // 1234.5 is an exact tie and is written as 1.234E+03; the -1 is written like any other number.
    row.Irr_spectrum = {0.5, 1234.5, -1};
    row.Aod_spectrum = {0.1, 0.2, 0.3};
    row.O3_spectrum = {0.9, 0.99, 1};
    row.H2o_spectrum = {1, 0.5, 0.25};
    row.Rayleigh_transmission = {0.01, 0.02, 0.03};
    return row;
}

TEST(SpectrumFile, ColumnsFolderAndNameByInstrument) {
    struct Case { std::int64_t serial; const char* path; const char* text; };
    // 107 gets four columns, 145 the Rayleigh transmission as a fifth, and 1021 the irradiance
    // alone. Serial 12 is there for its name: serials are zero-filled to three digits, giving
    // SN012, while 1021 keeps its four. Its null text skips the comparison of contents.
    const Case cases[] = {
        {107, "Processed Data/Direct/spectra/20210315/2021-03-15_10-05-07_VMET_Spectrum_SN107.csv",
         "Spectral irradiance from 280-4000nm (W/m2/nm),Aerosol optical depth,Ozone transmission,"
         "Water vapour transmission\n"
         "5.000E-01,1.000E-01,9.000E-01,1.000E+00\n"
         "1.234E+03,2.000E-01,9.900E-01,5.000E-01\n"
         "-1.000E+00,3.000E-01,1.000E+00,2.500E-01\n"},
        {145, "Processed Data/Direct/spectra/20210315/2021-03-15_10-05-07_VMET_Spectrum_SN145.csv",
         "Spectral irradiance from 280-4000nm (W/m2/nm),Aerosol optical depth,Ozone transmission,"
         "Water vapour transmission,Rayleigh scattering transmission\n"
         "5.000E-01,1.000E-01,9.000E-01,1.000E+00,1.000E-02\n"
         "1.234E+03,2.000E-01,9.900E-01,5.000E-01,2.000E-02\n"
         "-1.000E+00,3.000E-01,1.000E+00,2.500E-01,3.000E-02\n"},
        {12, "Processed Data/Direct/spectra/20210315/2021-03-15_10-05-07_VMET_Spectrum_SN012.csv", nullptr},
        {1021, "Processed Data/Global/spectra/20210315/2021-03-15_10-05-07_VMET_Spectrum_SN1021.csv",
         "Spectral irradiance from 280-4000nm (W/m2/nm)\n5.000E-01\n1.234E+03\n-1.000E+00\n"},
    };
    for (const auto& c : cases) {
        // A fresh folder for each case, so that the count of files below sees this case's file
        // alone.
        ScratchFolder base;
        ASSERT_FALSE(StoreSpectrumDataIn(base.path(), threePointRow(10), DescribeInstrument(c.serial))) << c.serial;
        ASSERT_TRUE(std::filesystem::exists(base.path() / c.path)) << c.path;
        if (c.text) {
            EXPECT_EQ(base.Read(c.path), c.text) << c.serial;
        }
        // Nothing but the spectrum file: no temporary file left behind.
        const auto folder = (base.path() / c.path).parent_path();
        // A default-constructed directory_iterator is the end, so the distance is the number of
        // entries in the folder.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    }
}

TEST(SpectrumFile, RowsAcrossMidnightGoToTwoDateFoldersAndASecondWriteReplaces) {
    ScratchFolder base;
    auto before = threePointRow(23);
    auto after = threePointRow(0);
    // Four columns of data stay the same; the new time stamp alone moves the file to the next
    // day's folder.
    after.Timestamp = records::DateTime::FromFields(2021, 3, 16, 0, 0, 1);
    ASSERT_FALSE(StoreSpectrumDataIn(base.path(), before, DescribeInstrument(107)));
    ASSERT_FALSE(StoreSpectrumDataIn(base.path(), after, DescribeInstrument(107)));
    const auto spectra = base.path() / "Processed Data/Direct/spectra";
    EXPECT_TRUE(std::filesystem::exists(spectra / "20210315/2021-03-15_23-05-07_VMET_Spectrum_SN107.csv"));
    EXPECT_TRUE(std::filesystem::exists(spectra / "20210316/2021-03-16_00-00-01_VMET_Spectrum_SN107.csv"));

    // The irradiance sets the number of lines: with one value a single line is written, though the
    // other columns still hold three. The second file is shorter than the first, so leftovers of
    // the old one would show.
    before.Irr_spectrum = {7};
    ASSERT_FALSE(StoreSpectrumDataIn(base.path(), before, DescribeInstrument(107)));
    EXPECT_EQ(base.Read("Processed Data/Direct/spectra/20210315/2021-03-15_23-05-07_VMET_Spectrum_SN107.csv"),
              "Spectral irradiance from 280-4000nm (W/m2/nm),Aerosol optical depth,Ozone transmission,"
              "Water vapour transmission\n7.000E+00,1.000E-01,9.000E-01,1.000E+00\n");
}

TEST(SpectrumFile, AFileThatCannotBeCreatedWritesALineHolding1AndReturnsTheFailure) {
    ScratchFolder base;
    // A regular file with this name keeps the folders below it from being made.
    base.Write("Processed Data", "a file where the folder should be");
    // The capture has to start before the call; GetCapturedStdout ends it and returns the text.
    testing::internal::CaptureStdout();
    const auto error = StoreSpectrumDataIn(base.path(), threePointRow(10), DescribeInstrument(107));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "1\n");
    ASSERT_TRUE(error);
    EXPECT_NE(error->text.find("2021-03-15_10-05-07_VMET_Spectrum_SN107.csv"), std::string::npos) << error->text;
}

TEST(SpectrumFile, ADirectColumnShorterThanTheSpectrumIsAFailureNotACrash) {
    ScratchFolder base;
    auto row = threePointRow(10);
    // Leaves two water vapour values against three irradiances, a line that could not be filled.
    row.H2o_spectrum.pop_back();
    testing::internal::CaptureStdout();
    const auto error = StoreSpectrumDataIn(base.path(), row, DescribeInstrument(107));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "1\n");
    ASSERT_TRUE(error);
    // The error names the short column by its header text.
    EXPECT_NE(error->text.find("Water vapour transmission"), std::string::npos) << error->text;
    // The global file needs only the irradiance.
    EXPECT_FALSE(StoreSpectrumDataIn(base.path(), row, DescribeInstrument(1021)));
}

}  // namespace
