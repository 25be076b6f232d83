// The daily spectra file read back: rows found by their station clock time
// (time + 3600 * time_zone), their values across the blocks of rows the
// reader holds, and files that are not daily spectra files refused with
// their name. Fixtures are written here with the netCDF-C library.
#include "reading/daily_spectra.h"
#include "spectra_file/spectrum_float.h"

#include <gtest/gtest.h>
#include <netcdf.h>
#include <sys/stat.h>

#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "support/scratch_folder.h"

namespace reading {
namespace {

const std::vector<std::string> kGlobalHeader{"Spectral irradiance from 280-4000nm (W/m2/nm)"};

// Row r at grid point j holds r + j / 10000 (exact enough in float to tell rows apart).
float valueAt(std::size_t r, std::size_t j) { return static_cast<float>(r) + static_cast<float>(j) / 10000.0f; }

struct Fixture {
    std::size_t rows = 130;
    double zoneHours = -7;
    std::size_t wavelengths = kGridPoints;
    std::string csvHeader = kGlobalHeader[0];
    float last = 0;  // the last value of the last row when not 0
};

void check(int status) { ASSERT_EQ(status, NC_NOERR) << nc_strerror(status); }

// A global instrument's day: rows a minute apart from 2021-06-15 05:00 clock time.
void writeDaily(const std::filesystem::path& path, const Fixture& f) {
    int id = -1, time = -1, wave = -1, tv = -1, zv = -1, gv = -1;
    check(nc_create(path.c_str(), NC_NETCDF4 | NC_CLOBBER, &id));
    check(nc_def_dim(id, "time", NC_UNLIMITED, &time));
    check(nc_def_dim(id, "wavelength", f.wavelengths, &wave));
    check(nc_def_var(id, "time", NC_DOUBLE, 1, &time, &tv));
    check(nc_def_var(id, "time_zone", NC_DOUBLE, 1, &time, &zv));
    const int dims[2] = {time, wave};
    check(nc_def_var(id, "global_horizontal_spectral_irradiance", NC_FLOAT, 2, dims, &gv));
    const std::size_t chunk[2] = {60, f.wavelengths};
    check(nc_def_var_chunking(id, gv, NC_CHUNKED, chunk));
    check(nc_def_var_deflate(id, gv, 1, 1, 4));
    check(nc_put_att_text(id, gv, "csv_header", f.csvHeader.size(), f.csvHeader.data()));
    const std::string names = "global_horizontal_spectral_irradiance";
    check(nc_put_att_text(id, NC_GLOBAL, "spectrum_variables", names.size(), names.data()));
    check(nc_enddef(id));
    // 2021-06-15 05:00:00 on the station clock is 1623733200 s as if UTC.
    for (std::size_t r = 0; r < f.rows; ++r) {
        const double utc = 1623733200.0 + 60.0 * static_cast<double>(r) - 3600 * f.zoneHours;
        std::vector<float> values(f.wavelengths);
        for (std::size_t j = 0; j < values.size(); ++j) values[j] = valueAt(r, j);
        if (r + 1 == f.rows && f.last != 0) values.back() = f.last;
        const std::size_t at[1] = {r}, one[1] = {1};
        check(nc_put_vara_double(id, tv, at, one, &utc));
        check(nc_put_vara_double(id, zv, at, one, &f.zoneHours));
        const std::size_t start[2] = {r, 0}, count[2] = {1, f.wavelengths};
        check(nc_put_vara_float(id, gv, start, count, values.data()));
    }
    check(nc_close(id));
}

records::DateTime clock(int hour, int minute) { return records::DateTime::FromFields(2021, 6, 15, hour, minute, 0); }

TEST(DailySpectra, RowsFoundByClockTimeAndReadAcrossBlocks) {
    for (const double zone : {-7.0, 5.5}) {
        testsupport::ScratchFolder scratch;
        const auto path = scratch.path() / "day.nc";
        Fixture f;
        f.zoneHours = zone;
        writeDaily(path, f);
        auto opened = DailySpectra::Open(path, kGlobalHeader);
        ASSERT_TRUE(std::holds_alternative<DailySpectra>(opened)) << std::get<records::Error>(opened).text;
        auto& daily = std::get<DailySpectra>(opened);
        EXPECT_EQ(daily.Rows(), f.rows);
        EXPECT_EQ(daily.RowOf(clock(5, 0)), 0u);
        EXPECT_EQ(daily.RowOf(clock(6, 1)), 61u);
        EXPECT_FALSE(daily.RowOf(clock(4, 59)));
        EXPECT_FALSE(daily.RowOf(records::DateTime::FromFields(2021, 6, 15, 5, 0, 30)));
        // In order across the block edges, then back and forth.
        for (const std::size_t r : {0, 59, 60, 119, 120, 129, 3, 125, 61}) {
            auto row = daily.Row(r);
            ASSERT_TRUE(std::holds_alternative<SpectrumColumnsRead>(row)) << r;
            const auto& read = std::get<SpectrumColumnsRead>(row);
            EXPECT_EQ(read.header, kGlobalHeader);
            ASSERT_EQ(read.columns.size(), 1u);
            ASSERT_EQ(read.columns[0].size(), kGridPoints);
            for (const std::size_t j : {std::size_t{0}, std::size_t{1234}, kGridPoints - 1})
                // As a reader of the CSV would take it: the float nearest to
                // the four digits the stored one prints.
                EXPECT_EQ(read.columns[0][j], spectra_file::NearestToPrinted(valueAt(r, j))) << r << " " << j;
        }
        EXPECT_TRUE(std::holds_alternative<records::Error>(daily.Row(f.rows)));
    }
}

TEST(DailySpectra, OtherFilesRefusedWithTheirName) {
    testsupport::ScratchFolder scratch;
    struct Case {
        const char* what;
        Fixture fixture;
        const char* expected;
    };
    Fixture shortGrid, otherColumn, infinite;
    shortGrid.wavelengths = 100;
    otherColumn.csvHeader = "Aerosol optical depth";
    const Case cases[] = {{"short grid", shortGrid, "100 wavelengths"},
                          {"other column", otherColumn, "not the spectrum columns"}};
    for (const auto& c : cases) {
        const auto path = scratch.path() / (std::string(c.what) + ".nc");
        writeDaily(path, c.fixture);
        auto opened = DailySpectra::Open(path, kGlobalHeader);
        ASSERT_TRUE(std::holds_alternative<records::Error>(opened)) << c.what;
        const auto& text = std::get<records::Error>(opened).text;
        EXPECT_NE(text.find(path.string()), std::string::npos) << text;
        EXPECT_NE(text.find(c.expected), std::string::npos) << text;
    }
    const auto fifo = scratch.path() / "fifo.nc";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto opened = DailySpectra::Open(fifo, kGlobalHeader);
    ASSERT_TRUE(std::holds_alternative<records::Error>(opened));
    EXPECT_NE(std::get<records::Error>(opened).text.find("FIFO"), std::string::npos);

    // A value beyond float's range fails its row only, as in a spectrum file.
    infinite.last = INFINITY;
    const auto path = scratch.path() / "infinite.nc";
    writeDaily(path, infinite);
    auto daily = DailySpectra::Open(path, kGlobalHeader);
    ASSERT_TRUE(std::holds_alternative<DailySpectra>(daily));
    auto& d = std::get<DailySpectra>(daily);
    EXPECT_TRUE(std::holds_alternative<records::Error>(d.Row(infinite.rows - 1)));
    EXPECT_TRUE(std::holds_alternative<SpectrumColumnsRead>(d.Row(infinite.rows - 2)));
}

}  // namespace
}  // namespace reading
