/*
 * Checks that PrintError prints one line with the time, source file and calling line.
 */
#include "console/logger.h"

#include <gtest/gtest.h>

#include "support/std_regex.h"

namespace {

TEST(Logger, WritesOneLineWithDateTimeSourceAndMessage) {
    testing::internal::CaptureStdout();
    // The call must stay on the very next line, or the number compared below is wrong.
    const int line = __LINE__ + 1;
    console::PrintError("No calibration file.");
    const std::string out = testing::internal::GetCapturedStdout();
    const std::regex shape(R"(ERROR: \d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} logger_test\.cpp:(\d+): No calibration file\.\n)");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(out, m, shape)) << out;
    EXPECT_EQ(std::stoi(m[1]), line);
}

}  // namespace
