// The evidence rules of a proposal: enough accepted half-days on distinct
// days, their scatter and their trend within the limits, per channel, over
// the period only; and the run summary's classes of refusal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "proposal_guards.h"
#include "run_summary.h"

namespace {

// An instrument of two channels: 500 nm (aerosol) and 940 nm (water vapour).
constexpr std::size_t kWater = 1;

struct Half {
    int day;         // of June 2021
    bool morning;
    double aerosol;  // accepted factors; <= 0: refused
    double water;
};

std::vector<langley::HalfDay> halfDays(const std::vector<Half>& halves) {
    std::vector<langley::HalfDay> days;
    for (const auto& h : halves) {
        langley::HalfDay d;
        d.year = 2021;
        d.month = 6;
        d.day = h.day;
        d.morning = h.morning;
        for (std::size_t k = 0; k < 2; ++k) {
            langley::ChannelLangley c;
            c.channel = k;
            c.wavelength = k == 0 ? 500 : 940;
            c.factor = k == 0 ? h.aerosol : h.water;
            c.accepted = c.factor > 0;
            if (!c.accepted) c.reason = "5 of 90 points left, 30 needed";
            d.channels.push_back(c);
        }
        days.push_back(d);
    }
    return days;
}

// Both halves of days first..last with the factors f(day, morning).
template <class F>
std::vector<Half> span(int first, int last, F f) {
    std::vector<Half> h;
    for (int d = first; d <= last; ++d) {
        for (bool morning : {true, false}) h.push_back({d, morning, f(d, morning), f(d, morning)});
    }
    return h;
}

TEST(CheckEvidence, RulesPerChannelOverThePeriod) {
    const auto steady = [](int, bool) { return 1.0; };
    // +-1 % between the halves of a day: the 9.6 % morning-afternoon split of
    // a hazy afternoon, smaller.
    const auto split = [](int, bool morning) { return morning ? 1.01 : 0.99; };
    // +-0.35 %: within the water-vapour channel's limit, beyond the aerosol one.
    const auto splitSmall = [](int, bool morning) { return morning ? 1.0035 : 0.9965; };
    // 1 % over ten days, with a +-0.05 % ripple.
    const auto drift = [](int d, bool morning) { return 1 + 0.001 * (d - 1) + (morning ? 0.0005 : -0.0005); };

    auto fiveOnThreeDays = span(1, 3, steady);
    fiveOnThreeDays[5].aerosol = 0;  // refused afternoon: does not count

    struct Case {
        const char* name;
        std::vector<Half> halves;
        langley::Period period;
        std::vector<std::string> failures;  // a text each failure holds, in order
    };
    const Case cases[] = {
        {"three steady days", span(1, 3, steady), {}, {}},
        {"one day, morning and afternoon apart", span(1, 1, split), {}, {"500 nm: too little evidence: 2", "500 nm: half-days disagree: robust scatter 1.48 %", "940 nm: too little evidence: 2", "940 nm: half-days disagree"}},
        {"six half-days on three days, one refused", fiveOnThreeDays, {}, {"500 nm: too little evidence: 5 accepted half-day(s) on 3 day(s); at least 6 on 3"}},
        {"morning and afternoon apart over six days", span(1, 6, split), {}, {"500 nm: half-days disagree", "940 nm: half-days disagree"}},
        {"a split only the water-vapour channel tolerates", span(1, 6, splitSmall), {}, {"500 nm: half-days disagree: robust scatter 0.52 %"}},
        {"a drift of 1 % within the period", span(1, 10, drift), {}, {"500 nm: the factor moves +0.9", "940 nm: the factor moves"}},
        {"the drift's last three days", span(1, 10, drift), {20210608, 20210610}, {}},
        {"a period holding one steady day", span(1, 6, steady), {20210603, 20210603}, {"500 nm: too little evidence: 2", "940 nm: too little evidence: 2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto check = langley::CheckEvidence(halfDays(c.halves), c.period, 2, kWater);
        ASSERT_EQ(check.failures.size(), c.failures.size()) << ::testing::PrintToString(check.failures);
        for (std::size_t i = 0; i < c.failures.size(); ++i) {
            EXPECT_NE(check.failures[i].find(c.failures[i]), std::string::npos) << check.failures[i];
        }
        EXPECT_EQ(check.Passed(), c.failures.empty());
    }
}

// The summary counts each refused half-day once, under its own reason
// rather than the consequence in a channel that rests on it, and says
// plainly when nothing is proposed.
TEST(RunSummary, CountsRefusalsAndNamesFailedRules) {
    auto days = halfDays(span(1, 1, [](int, bool) { return 1.0; }));
    days[0].channels[0] = {};
    days[0].channels[0].wavelength = 500;
    days[0].channels[0].reason = "residual scatter 0.0091 above 0.006";
    days[0].channels[1].accepted = false;
    days[0].channels[1].channel = 1;
    days[0].channels[1].reason = "fewer than two aerosol channels accepted";
    const auto proposal = langley::ProposeCalibration(days, [] {
        records::Calibration cal;
        cal.CalibrationFactors = {1.0, 1.0};
        return cal;
    }(), {});
    const auto check = langley::CheckEvidence(days, {}, 2, kWater);
    const auto text = langley::RunSummary(days, {}, proposal, check, {1.0, 1.0});
    EXPECT_NE(text.find("accepted in every channel         1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("refused: residual scatter above the objective limit     1\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("rests on"), std::string::npos) << text;
    EXPECT_NE(text.find("NO CALIBRATION PROPOSED"), std::string::npos) << text;
    EXPECT_NE(text.find("940 nm: too little evidence: 1 accepted half-day(s) on 1 day(s)"), std::string::npos) << text;
}

}  // namespace
