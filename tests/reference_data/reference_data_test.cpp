// LoadData on the demonstration file of tools/atmparam-build: it loads, the
// site's ozone climatology comes from the right map cell, and every data
// fault ends the load with one error naming the table or the site.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "reference_data/atm_param_reader.h"
#include "reference_data/atm_param_writer.h"
#include "reference_data/data_faults.h"
#include "reference_data/reference_data.h"
#include "support/scratch_folder.h"

namespace {

using namespace reference_data;

// The builder is built beside this test program (one runtime output folder).
std::filesystem::path Builder() {
    // The link names the running program whatever the working directory is, so the builder is
    // found wherever the tests are started from. /proc makes this specific to Linux.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "atmparam-build";
}

// The failure of a load, if any.
records::MaybeError Fault(const LoadedTables& loaded) {
    // Returns a copy of the error, so the result stays valid when the loaded value is a temporary,
    // as in most calls here.
    if (const auto* error = std::get_if<records::Error>(&loaded)) return *error;
    return std::nullopt;
}

// The demonstration file is built and decoded once for the whole suite, and its tests share
// folder_ and demo_. Neither the built file nor demo_ may be changed by a test: each one that
// needs a spoiled or marked table works on its own copy of the data and writes it to a subfolder.
class ReferenceData : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new testsupport::ScratchFolder;
        // The quotes keep a path with spaces in one piece when the shell splits the command.
        const std::string command = "'" + Builder().string() + "' '" + (folder_->path() / "atmParam.data").string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const auto decoded = DecodeAtmParam(folder_->Read("atmParam.data"), "atmParam.data");
        ASSERT_FALSE(decoded.error) << decoded.error->text;
        // The decoded tables are copied to the heap because the decode result ends with this
        // function, while the tests read them later.
        demo_ = new records::Data(decoded.data);
    }
    static void TearDownTestSuite() {
        // Deleting a null pointer does nothing, so this also holds when an assertion ended the
        // set-up before demo_ was made.
        delete demo_;
        delete folder_;
    }
    // Writes data as a file of its own and loads it for one site.
    static records::MaybeError Load(const records::Data& data, double lat = 45.7, double lon = 7.3) {
        // The file sits in its own subfolder so that the builder's file stays intact, and keeps
        // the name atmParam.data, with which the expected messages begin. Each call overwrites the
        // file of the previous one.
        const auto path = folder_->path() / "variant" / "atmParam.data";
        std::filesystem::create_directories(path.parent_path());
        // A written file gives an empty MaybeError, which counts as false.
        EXPECT_FALSE(WriteAtmParam(path, data));
        return Fault(LoadDataFrom(path, {lat}, {lon}));
    }
    // Both are owned by the suite: made in SetUpTestSuite, freed in TearDownTestSuite, and null
    // outside that span.
    static testsupport::ScratchFolder* folder_;
    static records::Data* demo_;
};
testsupport::ScratchFolder* ReferenceData::folder_ = nullptr;
records::Data* ReferenceData::demo_ = nullptr;

TEST_F(ReferenceData, DemonstrationFileLoadsIntoTheFourRecords) {
    auto loaded = LoadDataFrom(folder_->path() / "atmParam.data", {45.7, -45.2}, {7.3, 0});
    ASSERT_FALSE(Fault(loaded)) << Fault(loaded)->text;
    // Moved on, the filter views follow the tables they view.
    const ReferenceTables tables = std::get<ReferenceTables>(std::move(loaded));
    const records::Data& AtmData = tables.AtmData;
    const records::AtmosphericData& atmosphericData = tables.atmosphericData;
    const records::Responses& Responsivity = tables.Responsivity;
    const records::Filter& filter = tables.filter;
    // Compares addresses, not contents: the filter record points into AtmData of the same
    // ReferenceTables. A move that kept the old addresses would leave it pointing into the
    // moved-from object, so moving must set them anew.
    EXPECT_EQ(filter.T365nm_10nm, &AtmData.T365nm_10nm);
    EXPECT_EQ(atmosphericData.Am0_ref, AtmData.AM0_orvelle);
    EXPECT_EQ(atmosphericData.Tc_o3, AtmData.O3T);
    EXPECT_EQ(atmosphericData.Abs_h2o.size(), 17u);
    EXPECT_EQ(Responsivity.Si_responsivity_s2386_44k, AtmData.Si_responsivity_s2386_44k);
    EXPECT_EQ(filter.T1550nm_25nm, &AtmData.T1550nm_25nm);
    // Different addresses show that atmosphericData owns its rows, unlike the filter views above.
    EXPECT_NE(atmosphericData.Abs_o3u[1].data(), AtmData.O3U[1].data());  // a deep copy

    // Plausibility of the synthetic tables: the solar constant, filter peaks, ozone range.
    double total = 0;
    for (const double w : AtmData.AM0_orvelle[1]) total += w;
    EXPECT_NEAR(total, 1361, 25);
    EXPECT_NEAR(AtmData.T610nm_10nm[1][310], 0.5, 0.01);
    const auto& monthly = atmosphericData.MonthlyO3;
    // MonthlyO3 has one row for each site, and two sites were loaded. The assertion also guards
    // back(), which is undefined on an empty table; the row read is that of the site at latitude
    // -45.2.
    ASSERT_GE(monthly.size(), 2u);
    for (const double du : monthly.back()) {
        EXPECT_GE(du, 250);
        EXPECT_LE(du, 450);
    }
}

TEST_F(ReferenceData, OzoneClimatologyComesFromTheSitesMapCell) {
    struct Case {
        double lat, lon;
        std::int64_t row, column;
    };
    // The expected cells fit rounding to the nearest step, then adding 90 rows or 120 columns, and
    // one more for negative coordinates. Latitude 45.7 gives 46 + 90 = 136 and -45.2 gives -45 +
    // 91 = 46. Longitude steps are 1.5 degrees: 7.3 / 1.5 = 4.87 gives 5 + 120 = 125, and -3.1 /
    // 1.5 = -2.07 gives -2 + 121 = 119. Both poles and both ends of the longitude range are
    // included. The cells must differ from each other, or a later mark would overwrite an earlier
    // one.
    const Case cases[] = {
        {45.7, 7.3, 136, 125}, {-45.2, 0, 46, 120}, {-0.7, 0, 90, 120}, {0, -3.1, 90, 119}, {90, 180, 180, 240},
        {-90, -180, 1, 1},
    };
    // Mark each site's cell in every month's map, then load all sites at once.
    records::Data data = *demo_;
    // In calendar order, since the index becomes the month column of MonthlyO3. The pointers lead
    // into the local copy, so the shared demo_ stays unmarked.
    numeric::Table* maps[] = {&data.O3_map_01, &data.O3_map_02, &data.O3_map_03, &data.O3_map_04,
                            &data.O3_map_05, &data.O3_map_06, &data.O3_map_07, &data.O3_map_08,
                            &data.O3_map_09, &data.O3_map_10, &data.O3_map_11, &data.O3_map_12};
    std::vector<double> lats, lons;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        const OzoneCell cell = OzoneMapCell(c.lat, c.lon);
        EXPECT_EQ(cell.row, c.row) << c.lat;
        EXPECT_EQ(cell.column, c.column) << c.lon;
        // The mark tells site and month apart: site 2 in month index 6 gets 1000 + 200 + 6 = 1206.
        // With twelve months, the month part never reaches the hundreds, so a swapped site, month
        // or cell shows up as another number.
        for (int m = 0; m < 12; ++m) {
            (*maps[m])[static_cast<std::size_t>(c.row)][static_cast<std::size_t>(c.column)] = 1000 + 100 * double(k) + m;
        }
        lats.push_back(c.lat);
        lons.push_back(c.lon);
    }
    const auto path = folder_->path() / "marked" / "atmParam.data";
    std::filesystem::create_directories(path.parent_path());
    ASSERT_FALSE(WriteAtmParam(path, data));
    const auto loaded = LoadDataFrom(path, lats, lons);
    ASSERT_FALSE(Fault(loaded)) << Fault(loaded)->text;
    // A reference into loaded, which therefore has to stay alive until the loop below is done.
    const records::AtmosphericData& atmosphericData = std::get<ReferenceTables>(loaded).atmosphericData;
    ASSERT_EQ(atmosphericData.MonthlyO3.size(), std::size(cases));
    // Row k of MonthlyO3 must belong to the k-th site passed in, so the order of the sites is
    // checked along with the cells.
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        for (int m = 0; m < 12; ++m) {
            EXPECT_EQ(atmosphericData.MonthlyO3[k][static_cast<std::size_t>(m)], 1000 + 100 * double(k) + m) << cases[k].lat;
        }
    }
}

TEST_F(ReferenceData, DataFaultsNameTheTable) {
    struct Case {
        // A plain function pointer is enough because the lambdas below capture nothing; each
        // receives the copy it is to spoil.
        void (*spoil)(records::Data&);
        const char* text;
    };
    // The needed sizes are the highest index used plus one: the last ozone cell is row 180, column
    // 240, hence 181 rows of 241 values. WC must have at least as many rows as IC, so adding a row
    // to IC, from 51 to 52, is reported as a fault of WC.
    const Case cases[] = {
        {[](records::Data& d) { d.O3_map_07.pop_back(); }, "atmParam.data: table O3_map_07 has 180 rows, at least 181 needed"},
        {[](records::Data& d) { d.O3_map_12[3].resize(240); }, "atmParam.data: table O3_map_12 row 3 has 240 values, at least 241 needed"},
        {[](records::Data& d) { d.T610nm_10nm[0].resize(680); }, "atmParam.data: table T610nm_10nm row 0 has 680 values, at least 681 needed"},
        {[](records::Data& d) { d.T1250nm_25nm[0].resize(1290); }, "atmParam.data: table T1250nm_25nm row 0 has 1290 values, at least 1291 needed"},
        {[](records::Data& d) { d.Ingaas_responsivity_g12180[1].resize(1000); }, "atmParam.data: table Ingaas_responsivity_g12180 row 1 has 1000 values, at least 1291 needed"},
        {[](records::Data& d) { d.AM0_orvelle[1].pop_back(); }, "atmParam.data: table AM0_orvelle row 1 has 3720 values, at least 3721 needed"},
        {[](records::Data& d) { d.H2O.resize(16); }, "atmParam.data: table H2O has 16 rows, at least 17 needed"},
        {[](records::Data& d) { d.H2O[16].resize(3560); }, "atmParam.data: table H2O row 16 has 3560 values, at least 3561 needed"},
        {[](records::Data& d) { d.O3T[4].resize(101); }, "atmParam.data: table O3T row 4 has 101 values, at least 102 needed"},
        {[](records::Data& d) { d.ClNO.resize(3); }, "atmParam.data: table ClNO has 3 rows, at least 4 needed"},
        {[](records::Data& d) { d.CO2.clear(); }, "atmParam.data: table CO2 has 0 rows, at least 2 needed"},
        {[](records::Data& d) { d.IC[50].resize(900); }, "atmParam.data: table IC row 50 has 900 values, at least 901 needed"},
        {[](records::Data& d) { d.IC.push_back(d.IC[0]); }, "atmParam.data: table WC has 51 rows, at least 52 needed"},
        {[](records::Data& d) { d.WC.pop_back(); }, "atmParam.data: table WC has 50 rows, at least 51 needed"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case keeps the faults apart; on a shared one the first fault would
        // hide those after it.
        records::Data data = *demo_;
        c.spoil(data);
        const auto error = CheckTables(data, "atmParam.data");
        ASSERT_TRUE(error) << c.text;
        EXPECT_EQ(error->text, c.text);
    }
    // Through LoadData: the same single error instead of the tables.
    records::Data data = *demo_;
    cases[0].spoil(data);
    // The spoiled table now takes the whole way through the encoder, the file and the decoder
    // before the check refuses it.
    const auto error = Load(data);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text, cases[0].text);
}

// Only the global instrument's cloud step reads IC and WC: for the direct
// instrument they may be short or absent, every other table is still checked.
TEST_F(ReferenceData, CloudTablesAreCheckedOnlyForTheGlobalInstrument) {
    using records::InstrumentKind;
    records::Data data = *demo_;
    // Both cloud tables are spoiled at once, yet the global instrument's error names IC alone, as
    // one load reports one fault.
    data.IC.clear();
    data.WC.resize(3);
    EXPECT_FALSE(CheckTables(data, "atmParam.data", InstrumentKind::Direct));
    // The assertion comes first because the next statement dereferences the result, which is empty
    // when no fault is found.
    ASSERT_TRUE(CheckTables(data, "atmParam.data", InstrumentKind::Global));
    EXPECT_EQ(CheckTables(data, "atmParam.data", InstrumentKind::Global)->text,
              "atmParam.data: table IC has 0 rows, at least 51 needed");
    // IC and WC are still too short here, so the direct instrument must pass over them and still
    // find the ozone map.
    data.O3_map_07.pop_back();
    ASSERT_TRUE(CheckTables(data, "atmParam.data", InstrumentKind::Direct));
    EXPECT_EQ(CheckTables(data, "atmParam.data", InstrumentKind::Direct)->text,
              "atmParam.data: table O3_map_07 has 180 rows, at least 181 needed");
}

TEST_F(ReferenceData, SitesOutsideTheOzoneMapsAreRefused) {
    // Every ordered comparison with NaN is false, so a test for values below -90 or above 90 would
    // let it through. The range check has to ask whether the value lies inside.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double lat, lon;
        const char* text;
    } cases[] = {
        {90.5, 0, "atmParam.data: the site at latitude 90.5, longitude 0 lies outside the ozone maps (latitude -90 to 90, longitude -180 to 180 degrees)"},
        {-120, 7.3, "atmParam.data: the site at latitude -120, longitude 7.3 lies outside the ozone maps (latitude -90 to 90, longitude -180 to 180 degrees)"},
        {10, 180.25, "atmParam.data: the site at latitude 10, longitude 180.25 lies outside the ozone maps (latitude -90 to 90, longitude -180 to 180 degrees)"},
        {nan, 0, "atmParam.data: the site at latitude nan, longitude 0 lies outside the ozone maps (latitude -90 to 90, longitude -180 to 180 degrees)"},
    };
    for (const auto& c : cases) {
        // The tables themselves are the intact demonstration file, so the error can come only from
        // the site. The limits belong to the maps: the poles and longitudes of -180 and 180 load
        // in the climatology test above.
        const auto error = Fault(LoadDataFrom(folder_->path() / "atmParam.data", {c.lat}, {c.lon}));
        ASSERT_TRUE(error) << c.text;
        EXPECT_EQ(error->text, c.text);
    }
}

TEST_F(ReferenceData, UnreadableOrTruncatedFilesFailWithOneError) {
    const auto missing = Fault(LoadDataFrom(folder_->path() / "none" / "atmParam.data", {0}, {0}));
    ASSERT_TRUE(missing);
    // A file that cannot be opened is named by its full path and the system's reason, not by the
    // atmParam.data prefix of faults in its contents.
    EXPECT_EQ(missing->text, "open " + (folder_->path() / "none" / "atmParam.data").string() + ": No such file or directory");

    const std::string whole = folder_->Read("atmParam.data");
    // Half of the file ends within a message, whose announced length then exceeds the bytes that
    // are there.
    folder_->Write("cut/atmParam.data", whole.substr(0, whole.size() / 2));
    const auto cut = Fault(LoadDataFrom(folder_->path() / "cut" / "atmParam.data", {0}, {0}));
    ASSERT_TRUE(cut);
    // Only the start is compared, so the message may go on with details.
    EXPECT_EQ(cut->text.rfind("atmParam.data: stream ends inside a message", 0), 0u) << cut->text;
}

}  // namespace
