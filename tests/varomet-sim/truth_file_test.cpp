// The simulator's truth file: time zones no clock keeps and files that are
// not regular files are refused in one line naming the file; the water
// column is read in the unit its header names.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "support/scratch_folder.h"
#include "truth_file.h"

namespace {

TEST(TruthFile, ZonesOutOfRangeAndSpecialFilesAreRefused) {
    testsupport::ScratchFolder scratch;
    const std::string header = "timestamp,zone,p,t,aod,alpha,o3,w\n";
    // Zone 14 must still be read, while 14.5 below is refused, so the upper limit lies between the
    // two.
    const auto good = scratch.Write("good.csv", header + "2021-06-15 12:00:00,14,83.2,20,0.1,1.3,300,1.5\n");
    auto read = varometsim::ReadTruthFile(good);
    ASSERT_TRUE(std::holds_alternative<std::vector<varometsim::Truth>>(read)) << std::get<records::Error>(read).text;

    // Opening a FIFO for reading normally blocks until a writer opens it, and there is none here.
    // The reader has to notice the file's type first, or the test would hang.
    const auto fifo = scratch.path() / "fifo.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::filesystem::path path;
        const char* expected;
    } const cases[] = {
        {scratch.Write("east.csv", header + "2021-06-15 12:00:00,14.5,83.2,20,0.1,1.3,300,1.5\n"), "line 2: time zone"},
        {scratch.Write("nan.csv", header + "\n2021-06-15 12:00:00,nan,83.2,20,0.1,1.3,300,1.5\n"), "line 3: time zone"},
        {fifo, "a FIFO"},
    };
    for (const auto& c : cases) {
        auto failed = varometsim::ReadTruthFile(c.path);
        ASSERT_TRUE(std::holds_alternative<records::Error>(failed)) << c.path;
        const auto& text = std::get<records::Error>(failed).text;
        EXPECT_NE(text.find(c.path.string()), std::string::npos) << text;
        EXPECT_NE(text.find(c.expected), std::string::npos) << text;
    }
}

// mm as in quillon's outputs, cm otherwise.
TEST(TruthFile, WaterInTheUnitTheHeaderNames) {
    struct Case {
        const char* waterHeader;
        const char* value;
        double cm;
    };
    // The same 1.4 cm is written three ways: 14 under a mm header is divided by 10, and a header
    // without a unit is taken as cm.
    const Case cases[] = {{"Water (cm)", "1.4", 1.4}, {"Water (mm)", "14", 1.4}, {"water", "1.4", 1.4}};
    testsupport::ScratchFolder scratch;
    for (const auto& c : cases) {
        const auto path = scratch.Write("truth.csv", std::string("Timestamp,Time zone (hr),Pressure (kPa),Temperature (C),"
                                                                 "AOD 500 nm,Angstrom exponent,Ozone (DU),") +
                                                         c.waterHeader + "\n2021-06-15 12:00:00,-7,83.2,20,0.08,1.3,320," +
                                                         c.value + "\n");
        const auto read = varometsim::ReadTruthFile(path);
        ASSERT_TRUE(std::holds_alternative<std::vector<varometsim::Truth>>(read)) << c.waterHeader;
        // Compared within a few units in the last place, as the conversion from mm may round.
        EXPECT_DOUBLE_EQ(std::get<std::vector<varometsim::Truth>>(read).at(0).water, c.cm) << c.waterHeader;
    }
}

}  // namespace
