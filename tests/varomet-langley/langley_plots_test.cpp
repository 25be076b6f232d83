// The plots through gnuplot: a half-day with a channel without points is
// drawn without it, no folder name reaches gnuplot (a hostile one runs
// nothing), and links planted at the PNG names are replaced, not written
// through.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "langley_plots.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

langley::ChannelLangley channel(double wavelength, bool withPoints) {
    langley::ChannelLangley c;
    c.wavelength = wavelength;
    c.abscissa = "air mass";
    if (withPoints) {
        for (double m = 2; m <= 6; m += 0.5) {
            c.x.push_back(m);
            c.y.push_back(-0.01 - 0.1 * m);
            c.kept.push_back(m != 4);
        }
        c.slope = -0.1;
        c.intercept = -0.01;
        c.factor = 1.01;
        c.uncertainty = 0.002;
        c.accepted = true;
    } else {
        c.reason = "no point in range \"2..6\" `touch reason-ran`";  // as if a reason held hostile text
    }
    return c;
}

TEST(LangleyPlots, EmptyChannelLeftOutHostileFolderNameRunsNothingPlantedLinksReplaced) {
    testsupport::ScratchFolder scratch;
    langley::HalfDay day;
    day.year = 2021;
    day.month = 6;
    day.day = 15;
    day.morning = true;
    day.channels = {channel(500, true), channel(675, false)};

    // Spaces, quotes, $(...), backquotes, a newline, a leading dash, a comma
    // and a backslash.
    const fs::path folder = scratch.path() / "-out `touch bq-ran` $(touch dollar-ran) \"q' ,\\ \nnl";
    fs::create_directories(folder);
    const fs::path victim = scratch.path() / "victim";
    std::ofstream(victim) << "keep\n";
    fs::create_symlink(victim, folder / "langley_2021-06-15_morning.png");
    fs::create_directories(folder / ".plots.Ab12Cd");  // left by a killed run

    const auto cwd = fs::current_path();
    fs::current_path(scratch.path());
    auto drawn = langley::DrawPlots({day}, folder);
    fs::current_path(cwd);

    ASSERT_TRUE(std::holds_alternative<std::vector<fs::path>>(drawn)) << std::get<records::Error>(drawn).text;
    const auto& pngs = std::get<std::vector<fs::path>>(drawn);
    ASSERT_EQ(pngs.size(), 2u);  // the half-day and the 500 nm factors; no 675 nm factor plot
    EXPECT_EQ(pngs[0], folder / "langley_2021-06-15_morning.png");
    EXPECT_EQ(pngs[1], folder / "factor_500nm.png");
    for (const auto& png : pngs) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(png))) << png;
        EXPECT_GT(fs::file_size(png), 1000u) << png;
    }
    std::ifstream in(victim);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "keep");
    for (const char* ran : {"bq-ran", "dollar-ran", "reason-ran"}) {
        EXPECT_FALSE(fs::exists(scratch.path() / ran)) << ran;
        EXPECT_FALSE(fs::exists(folder / ran)) << ran;
    }
    // Only the PNGs remain: no script, no private folder of this run or the killed one.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++entries;
    EXPECT_EQ(entries, 2u);

    const auto script = langley::PlotScript({day}).script;
    EXPECT_EQ(script.find(scratch.path().string()), std::string::npos);
    EXPECT_EQ(script.find('`'), std::string::npos);
}

}  // namespace
