#include "spectra_file/day_spectra_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <thread>

#include "file_safety/stale_temporaries.h"
#include "outputs/spectrum_file.h"
#include "support/scratch_folder.h"
#include "support/tmpfs_mount.h"

namespace {

using spectra_file::DaySpectra;
using spectra_file::kWavelengths;
using testsupport::ScratchFolder;

// A processed row at clock second s of 2021-06-15 with smooth spectra, and
// values no float holds: below its range in the UV, above it, not a number.
records::ProcessedData processedRow(int second, std::size_t columns) {
    records::ProcessedData row;
    row.Timestamp = records::DateTime::FromFields(2021, 6, 15, 12, 0, second);
    row.Timezone = -8;
    for (std::size_t c = 0; c < columns; ++c) {
        auto& values = row.*outputs::SpectrumColumnField(c);
        for (std::size_t j = 0; j < kWavelengths; ++j) values.push_back(std::exp(-0.001 * j) * (c + 1) + second * 1e-4);
    }
    row.Irr_spectrum[0] = 1.2e-153;
    row.Irr_spectrum[1] = -3.4e40;
    row.Irr_spectrum[2] = std::numeric_limits<double>::quiet_NaN();
    return row;
}

spectra_file::SpectraRow dailyRow(const records::ProcessedData& row, outputs::SpectrumColumns columns) {
    return std::get<spectra_file::SpectraRow>(spectra_file::SpectraRowOf(row, columns));
}

// Written, read back and unpacked, a row gives the CSV quillon writes, byte
// for byte, for each kind of spectrum file, the values no float holds too;
// a second store merges, its row replacing the one of the same time.
TEST(DaySpectraFile, RoundTripGivesTheCsvBackAndAStoreMerges) {
    struct Case {
        int serial;
        outputs::SpectrumColumns columns;
        std::size_t count;
    };
    const Case cases[] = {{107, outputs::SpectrumColumns::Direct, 4},
                          {145, outputs::SpectrumColumns::DirectRayleigh, 5},
                          {1021, outputs::SpectrumColumns::Global, 1}};
    for (const auto& c : cases) {
        ScratchFolder base;
        const auto instrument = instrument::DescribeInstrument(c.serial);
        const auto path = spectra_file::DaySpectraPath(base.path(), 2021, 6, 15, instrument);
        const auto first = processedRow(0, c.count), second = processedRow(30, c.count);
        ASSERT_FALSE(spectra_file::StoreDaySpectra(path, {dailyRow(second, c.columns), dailyRow(first, c.columns)},
                                                   instrument));
        auto changed = processedRow(30, c.count);
        changed.Irr_spectrum[100] = 42;
        ASSERT_FALSE(spectra_file::StoreDaySpectra(path, {dailyRow(changed, c.columns)}, instrument));

        auto read = spectra_file::ReadDaySpectra(path, c.columns);
        ASSERT_TRUE(std::holds_alternative<DaySpectra>(read)) << std::get<records::Error>(read).text;
        const auto& rows = std::get<DaySpectra>(read).rows;
        ASSERT_EQ(rows.size(), 2u) << c.serial;
        EXPECT_EQ(rows[0].exceptions.size(), 3u);
        EXPECT_EQ(rows[0].timeZone, -8);
        const records::ProcessedData* expected[] = {&first, &changed};
        for (std::size_t r = 0; r < 2; ++r) {
            EXPECT_EQ(rows[r].clockSeconds, spectra_file::ClockSeconds(expected[r]->Timestamp));
            EXPECT_EQ(std::get<std::string>(spectra_file::SpectrumCsvText(rows[r], c.columns)),
                      std::get<std::string>(outputs::SpectrumFileText(*expected[r], c.columns)))
                << c.serial << " row " << r;
        }
        EXPECT_EQ(path.filename(), c.serial < 1000 ? "2021-06-15_VMET_Spectra_SN" + std::to_string(c.serial) + ".nc"
                                                   : "2021-06-15_VMET_Spectra_SN1021.nc");
    }
}

// A link at the daily file's name is neither followed nor replaced; a file
// that is no daily spectra file is refused with its name; a direct file is
// not read as a global one.
TEST(DaySpectraFile, WhatIsNotADailyFileIsRefused) {
    ScratchFolder base;
    const auto direct = instrument::DescribeInstrument(107);
    const auto path = spectra_file::DaySpectraPath(base.path(), 2021, 6, 15, direct);
    base.Write("victim", "keep me");
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::create_symlink(base.path() / "victim", path);
    const auto row = dailyRow(processedRow(0, 4), outputs::SpectrumColumns::Direct);
    auto error = spectra_file::StoreDaySpectra(path, {row}, direct);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text, "open " + path.string() + ": a symbolic link, not followed");
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(base.Read("victim"), "keep me");

    std::filesystem::remove(path);
    base.Write(std::filesystem::relative(path, base.path()), "not NetCDF");
    error = spectra_file::StoreDaySpectra(path, {row}, direct);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text.rfind(path.string() + ": open: ", 0), 0u) << error->text;

    std::filesystem::remove(path);
    ASSERT_FALSE(spectra_file::StoreDaySpectra(path, {row}, direct));
    auto asGlobal = spectra_file::ReadDaySpectra(path, outputs::SpectrumColumns::Global);
    ASSERT_TRUE(std::holds_alternative<records::Error>(asGlobal));
    EXPECT_NE(std::get<records::Error>(asGlobal).text.find("holds the spectrum variables"), std::string::npos);
}

// Killed at any moment of a replacement (kill -9), or failing for want of
// space, the store leaves the earlier file whole at the name; the next run
// removes the temporary file the killed one left.
TEST(DaySpectraFile, AKillOrAFullDiskLeavesTheEarlierFileWhole) {
    ScratchFolder base;
    const auto direct = instrument::DescribeInstrument(107);
    const auto path = spectra_file::DaySpectraPath(base.path(), 2021, 6, 15, direct);
    const auto columns = outputs::SpectrumColumns::Direct;
    const auto row = dailyRow(processedRow(0, 4), columns);
    ASSERT_FALSE(spectra_file::StoreDaySpectra(path, {row}, direct));
    std::vector<spectra_file::SpectraRow> many;
    for (int s = 1; s <= 240; ++s) many.push_back(dailyRow(processedRow(s, 4), columns));

    // The store in a child process, killed after delay (none: runs to its end).
    const auto storeKilledAfter = [&](std::optional<std::chrono::duration<double>> delay) {
        const pid_t child = ::fork();
        if (child == 0) ::_exit(spectra_file::StoreDaySpectra(path, many, direct) ? 1 : 0);
        if (delay) {
            std::this_thread::sleep_for(*delay);
            ::kill(child, SIGKILL);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
    };
    // Kills spread over the time a whole store takes on this machine.
    const auto started = std::chrono::steady_clock::now();
    storeKilledAfter(std::nullopt);
    const std::chrono::duration<double> whole = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(spectra_file::WriteDaySpectra(path, DaySpectra{{row}}, direct));
    // Where a kill lands depends on the machine's load (and on a sanitizer's
    // slower start of the child): the kills go on, more finely spread, until
    // one has come while the new file was being written.
    std::size_t temporariesLeft = 0;
    for (int round = 1; round <= 4 && temporariesLeft == 0; ++round) {
        for (int step = 1; step < 5 * round; ++step) {
            const double fraction = static_cast<double>(step) / (5 * round);
            storeKilledAfter(whole * fraction);
            auto read = spectra_file::ReadDaySpectra(path, columns);
            ASSERT_TRUE(std::holds_alternative<DaySpectra>(read)) << std::get<records::Error>(read).text;
            const std::size_t rows = std::get<DaySpectra>(read).rows.size();
            EXPECT_TRUE(rows == 1 || rows == 241) << fraction << " of a store: " << rows << " rows";
            if (rows == 241) {
                ASSERT_FALSE(spectra_file::WriteDaySpectra(path, DaySpectra{{row}}, direct));
            }
            temporariesLeft += file_safety::RemoveStaleTemporaries(path.parent_path());
        }
    }
    EXPECT_GE(temporariesLeft, 1u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()),
                            std::filesystem::directory_iterator()), 1);

    // In a child process too: after the failed close the HDF5 library's exit
    // handler would crash the process (quillon and the tool end without it).
    testsupport::TmpfsMount full(base.path() / "full", "2m");
    if (!full.Mounted()) GTEST_SKIP() << full.Reason();
    const auto small = spectra_file::DaySpectraPath(base.path() / "full", 2021, 6, 15, direct);
    ASSERT_FALSE(spectra_file::StoreDaySpectra(small, {row}, direct));
    // More than the 2 MB hold, compressed.
    for (int s = 241; s <= 1200; ++s) many.push_back(dailyRow(processedRow(s, 4), columns));
    const pid_t child = ::fork();
    if (child == 0) {
        const auto error = spectra_file::StoreDaySpectra(small, many, direct);
        const bool named = error && error->text.find(small.string()) != std::string::npos;
        std::fflush(nullptr);
        ::_exit(named ? 3 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << "the store failed, naming the file";
    auto read = spectra_file::ReadDaySpectra(small, columns);
    ASSERT_TRUE(std::holds_alternative<DaySpectra>(read)) << std::get<records::Error>(read).text;
    EXPECT_EQ(std::get<DaySpectra>(read).rows.size(), 1u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(small.parent_path()),
                            std::filesystem::directory_iterator()), 1);
}

}  // namespace
