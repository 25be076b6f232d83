/*
 * Tests the bar's text through Render, then its drawing into a string stream, where Start draws at
 * once, a background thread redraws at the given interval, and Finish or destruction ends the
 * line. The stream is read only after the bar has been finished or destroyed.
 */
#include "console/progress_bar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <thread>

namespace {

using console::ProgressBar;

TEST(ProgressBar, RendersSixtyCharactersWithoutCounters) {
    struct Case { std::int64_t count, total; const char* text; };
    const Case cases[] = {
        {0, 3, "[-----------------------------------------------------]   0%"},
        {1, 3, "[=================------------------------------------]  33%"},
        {3, 3, "[=====================================================] 100%"},
        {5, 3, "[=====================================================] 100%"},
    };
    // The bar has 53 cells, so 1 of 3 gives 17.67, cut to 17. Brackets, a space and four
    // percentage characters make up the 60. A count above the total shows as full.
    for (const auto& c : cases) {
        const std::string bar = ProgressBar::Render(c.count, c.total);
        EXPECT_EQ(bar.size(), 60u);
        EXPECT_EQ(bar, c.text) << c.count;
    }
}

TEST(ProgressBar, RedrawsInPlaceUntilFinishedThenEndsTheLineAtItsTotal) {
    std::ostringstream out;
    ProgressBar bar(3, out, std::chrono::milliseconds(1));
    bar.Start();
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) bar.Increment();
    });
    worker.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    bar.Finish();
    const std::string text = out.str();
    EXPECT_EQ(text.rfind("\r" + ProgressBar::Render(0, 3), 0), 0u) << "drawn at once on start";
    // The first and last draws account for two carriage returns, so a third shows a timed redraw.
    EXPECT_GT(std::count(text.begin(), text.end(), '\r'), 2) << "redrawn by the background thread";
    const std::string last = "\r" + ProgressBar::Render(3, 3) + "\n";
    ASSERT_GE(text.size(), last.size());
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
}

TEST(ProgressBar, StoppingPromptlyAndAnAbandonedBarEndsItsLine) {
    std::ostringstream out;
    {
        // An hour between redraws: stopping must not wait for the next one.
        ProgressBar bar(10, out, std::chrono::hours(1));
        bar.Start();
        bar.Increment();
    }
    // Still shows 0 of 10, since Increment itself draws nothing.
    EXPECT_EQ(out.str(), "\r" + ProgressBar::Render(0, 10) + "\n");
}

}  // namespace
