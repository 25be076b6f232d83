/*
 * Builds a small station folder, damages it in one way per case, and checks that packing a day of
 * spectrum CSVs either succeeds completely or changes nothing. Each case writes the station,
 * applies its fault, records the CSVs' text, and then runs Pack. A day that packs is unpacked
 * again, so that both outcomes can end in the same comparison with the recorded text.
 */
#include "pack.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "outputs/spectrum_file.h"
#include "support/scratch_folder.h"
#include "unpack.h"

namespace {

using testsupport::ScratchFolder;

// Relative to the station and ending in a slash, since file names are appended to it directly.
const std::string kDay = "Processed Data/Direct/spectra/20210615/";

// A station of serial 107 with the spectrum CSVs of 12:00:00 and 12:00:10
// as quillon writes them and their summary.
void writeStation(const ScratchFolder& station) {
    for (int second : {0, 10}) {
        records::ProcessedData row;
        row.Timestamp = records::DateTime::FromFields(2021, 6, 15, 12, 0, second);
        for (std::size_t c = 0; c < 4; ++c) {
            // The shift by second and column gives each of the eight series its own values, so
            // swapped rows or columns would show in the comparison.
            for (int j = 0; j < 3721; ++j) (row.*outputs::SpectrumColumnField(c)).push_back(1.0 / (j + 1 + second + c));
        }
        // A number with a three-digit exponent, whose text must also come back character for
        // character.
        row.Irr_spectrum[0] = 1.2e-153;
        const auto instrument = instrument::DescribeInstrument(107);
        // SpectrumFilePath returns a path that includes the station folder, while Write takes one
        // relative to it.
        station.Write(std::filesystem::relative(outputs::SpectrumFilePath(station.path(), row, instrument), station.path()),
                      std::get<std::string>(outputs::SpectrumFileText(row, outputs::SpectrumColumns::Direct)));
    }
    station.Write("Processed Data/Direct/daily summary files/2021-06-15_VMET_Data_SN107.csv",
                  "Time stamp,Time zone (hr),Elevation (deg)\n2021-06-15 12:00:00,-8.0,60.000\n"
                  "2021-06-15 12:00:10,-8.0,60.010\n");
}

// A day whose CSVs pack and unpack comes back whole; each fault refuses
// the day with the file (and line) at fault, and its CSVs stay as they were.
TEST(Pack, ADayPacksOrStaysWholeWithTheFaultNamed) {
    // The fault is applied after the station is written and before Pack runs.
    struct Case {
        const char* fault;
        std::function<void(const ScratchFolder&)> make;
        std::string message;  // "" when the day packs
    };
    const std::string first = kDay + "2021-06-15_12-00-00_VMET_Spectrum_SN107.csv";
    const Case cases[] = {
        {"none", [](const ScratchFolder&) {}, ""},
        {"a field that is no number",
         [&](const ScratchFolder& s) {
             std::string text = s.Read(first);
             text.replace(text.find('\n', text.find('\n', text.find('\n') + 1) + 1) + 1, 9, "1.000Ex00");
             s.Write(first, text);
         },
         first + ":4: \"1.000Ex00\" is no number"},
        {"a field quillon would not write (\"1.0E+00\")",
         [&](const ScratchFolder& s) {
             std::string text = s.Read(first);
             // This text is a valid number, so parsing accepts it. Only unpacking the packed day
             // and comparing it with the CSV shows that the spelling would be lost.
             text.replace(text.find('\n') + 1, 9, "1.0E+00");
             s.Write(first, text);
         },
         first + ": unpacking"},
        {"a row without a time zone",
         [](const ScratchFolder& s) {
             // Replaces the summary with one that lacks the 12:00:10 row, so that spectrum has no
             // time zone.
             s.Write("Processed Data/Direct/daily summary files/2021-06-15_VMET_Data_SN107.csv",
                     "Time stamp,Time zone (hr)\n2021-06-15 12:00:00,-8.0\n");
         },
         "no daily summary holds the time zone of the row 2021-06-15 12:00:10"},
        {"a link at a CSV's name",
         [&](const ScratchFolder& s) {
             s.Write("elsewhere.csv", s.Read(first));
             std::filesystem::remove(s.path() / first);
             // The link leads to the same bytes the CSV held, so the content gives no reason to
             // refuse it, only the link itself.
             std::filesystem::create_symlink(s.path() / "elsewhere.csv", s.path() / first);
         },
         "2021-06-15_12-00-00_VMET_Spectrum_SN107.csv: a symbolic link, not followed"},
    };
    for (const auto& c : cases) {
        ScratchFolder station;
        writeStation(station);
        c.make(station);
        // Recorded after the fault is made, so a refused day must keep its damaged text too.
        std::map<std::string, std::string> before;
        for (const auto& e : std::filesystem::directory_iterator(station.path() / kDay))
            before[e.path().filename()] = station.Read(kDay + e.path().filename().string());

        const auto packed = varomet_spectra::Pack(station.path());
        // Looked up before Unpack runs, because unpacking may change what is in the folder.
        const bool daily = std::filesystem::exists(station.path() / "Processed Data/Direct/spectra/2021-06-15_VMET_Spectra_SN107.nc");
        if (c.message.empty()) {
            EXPECT_EQ(packed.failures, std::vector<std::string>{}) << c.fault;
            EXPECT_FALSE(std::filesystem::exists(station.path() / kDay)) << c.fault;
            const auto unpacked = varomet_spectra::Unpack(station.path());
            EXPECT_EQ(unpacked.failures, std::vector<std::string>{}) << c.fault;
        } else {
            ASSERT_EQ(packed.failures.size(), 1u) << c.fault;
            EXPECT_NE(packed.failures[0].find(c.message), std::string::npos) << c.fault << ": " << packed.failures[0];
            EXPECT_TRUE(packed.failures[0].ends_with("; its CSVs stay")) << packed.failures[0];
        }
        // For a packed day these are the files Unpack wrote anew, for a refused day the ones Pack
        // left alone.
        for (const auto& [name, content] : before) EXPECT_EQ(station.Read(kDay + name), content) << c.fault << " " << name;
        // A refused day has no daily file, even where one was written before the check.
        EXPECT_EQ(daily, c.message.empty()) << c.fault;
    }
}

}  // namespace
