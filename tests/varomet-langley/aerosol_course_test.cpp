// The tests of an aerosol course that keeps the half-days straight, and of
// the proposal against the expected calibration: the curvature of a plot,
// the period's rules and bounds on made-up half-days, the shape test on
// offsets of known pattern, and the proposal file's reasons per channel.
// (scripts/langley-closure measures them on simulated periods.)
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "aerosol_course.h"
#include "proposal_file.h"
#include "reference_check.h"

namespace {

// A quadratic in x gives its coefficient back, a line none; noise gives a
// standard error that covers the estimate.
TEST(CurvatureOf, QuadraticCoefficientAndItsError) {
    struct Case {
        double c, noise;
    };
    const Case cases[] = {{0, 0}, {2e-4, 0}, {-5e-4, 0}, {1e-4, 1e-3}};
    for (const auto& c : cases) {
        std::vector<double> x, y;
        for (int i = 0; i < 90; ++i) {
            const double m = 2 + 4.0 * i / 89;
            // A fixed +-noise alternation: deterministic, mean zero.
            x.push_back(m);
            y.push_back(-0.1 - 0.03 * m + c.c * (m - 4) * (m - 4) + (i % 2 ? c.noise : -c.noise));
        }
        std::vector<bool> used(x.size(), true);
        used[5] = false;  // a rejected point does not count
        y[5] = 1;
        const auto fit = langley::CurvatureOf(x, y, used);
        if (c.noise == 0) {
            EXPECT_NEAR(fit.value, c.c, 1e-12) << c.c;
            EXPECT_LT(fit.sigma, 1e-12);
        } else {
            EXPECT_GT(fit.sigma, 1e-5);
            EXPECT_LE(std::abs(fit.value - c.c), 3 * fit.sigma) << fit.value << " +- " << fit.sigma;
        }
    }
    EXPECT_EQ(langley::CurvatureOf(std::vector<double>{1, 2, 3}, std::vector<double>{1, 2, 3}, {}).sigma, 0)
        << "fewer than 4 points";
}

// Channels 500 nm (aerosol), 870 nm (aerosol), 940 nm (water vapour).
langley::ChannelRoles roles() {
    langley::ChannelRoles r;
    r.wavelengths = {500, 870, 940};
    r.aerosol = {0, 1};
    r.water = 2;
    return r;
}

struct Half {
    double factor;     // of every channel, scaled by the channel's aerosol shape below
    double curvature;  // at 500 nm, scaled likewise
    double aod;        // Langley AOD(500)
};

// Twelve days; day d's morning and afternoon from f(d, morning). An
// alternating +-0.02 % keeps the scatter real.
template <class F>
std::vector<langley::HalfDay> period(F f) {
    std::vector<langley::HalfDay> days;
    for (int d = 1; d <= 12; ++d) {
        for (bool morning : {true, false}) {
            const Half h = f(d, morning);
            langley::HalfDay day;
            day.year = 2021;
            day.month = 6;
            day.day = d;
            day.morning = morning;
            const double ripple = ((d + morning) % 2 ? 2e-4 : -2e-4);
            for (std::size_t k = 0; k < 3; ++k) {
                const double shape = std::pow(roles().wavelengths[k] / 500, -1.3);
                langley::ChannelLangley c;
                c.channel = k;
                c.wavelength = roles().wavelengths[k];
                c.accepted = true;
                c.factor = std::exp(std::log(h.factor) * shape + ripple);
                c.slope = -h.aod * shape;
                c.curvature = h.curvature * shape + ripple * 1e-1;
                day.channels.push_back(c);
            }
            days.push_back(day);
        }
    }
    return days;
}

TEST(CheckAerosolCourse, RefusesWhatBiasesBeyondTheLimitAndBoundsTheRest) {
    struct Case {
        const char* name;
        std::vector<langley::HalfDay> days;
        std::vector<std::string> failures;  // a text each failure holds, in order
        double bound500;                    // the bias estimate at 500 nm: the bound is 1-1.5 times it
    };
    const auto steady = [](int d, bool) { return Half{1, 0, 0.02 + 0.002 * d}; };
    const auto bent = [](int d, bool) { return Half{1, -2e-4, 0.02 + 0.002 * d}; };
    const auto afternoonHaze = [](int d, bool morning) { return Half{morning ? 1 : 0.99, 0, 0.02 + 0.002 * d}; };
    const auto smallSplit = [](int d, bool morning) { return Half{morning ? 1 : 0.998, 0, 0.02 + 0.002 * d}; };
    const auto loaded = [](int d, bool) { return Half{std::exp(0.5 * (0.02 + 0.004 * d)), 0, 0.02 + 0.004 * d}; };
    const Case cases[] = {
        {"steady", period(steady), {}, 0},
        // (not the water-vapour channel's, whose abscissa is its own)
        {"bent plots", period(bent), {"500 nm: aerosol course: the half-days' Langley plots bend (-2.0e-04", "870 nm: aerosol course: the half-days' Langley plots bend"}, 40 * 2e-4},
        {"a hazy afternoon every day", period(afternoonHaze), {"500 nm: aerosol course: mornings and afternoons disagree by +1.01 %"}, 0.005},
        {"a split within the limit", period(smallSplit), {}, 0.001},
        {"factors that follow the load", period(loaded), {"500 nm: aerosol course: the factors follow the half-days' AOD(500) (+0.500", "870 nm: aerosol course: the factors follow", "940 nm: aerosol course: the factors follow"}, 0.5 * 0.046},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto check = langley::CheckAerosolCourse(c.days, {}, roles());
        ASSERT_EQ(check.failures.size(), c.failures.size()) << ::testing::PrintToString(check.failures);
        for (std::size_t i = 0; i < c.failures.size(); ++i) {
            EXPECT_NE(check.failures[i].find(c.failures[i]), std::string::npos) << check.failures[i];
        }
        ASSERT_EQ(check.channels.size(), 3u);
        EXPECT_EQ(check.channels[0].halfDays, 24u);
        // The other tests' errors add to the bound (a split's half-days
        // scatter about the loading line too).
        if (c.bound500 > 0) {
            EXPECT_GE(check.channels[0].systematic / c.bound500, 0.99);
            EXPECT_LE(check.channels[0].systematic / c.bound500, 1.5);
        } else EXPECT_LT(check.channels[0].systematic, 5e-4) << check.channels[0].systematic;
    }
}

// Offsets from the expected calibration: the aerosol's shape is refused, a
// pattern of filters aged apart is not (its bound widened), a grey change
// is left to the reference's age.
TEST(CheckAgainstReference, OffsetsWithTheAerosolShapeAreRefused) {
    const auto days = period([](int d, bool) { return Half{1, 0, 0.02 + 0.002 * d}; });
    const std::vector<double> nm = {420, 500, 610, 675, 870, 940};
    langley::ChannelRoles r;
    r.wavelengths = nm;
    r.aerosol = {0, 1, 3, 4};
    r.ozone = 2;
    r.water = 5;
    struct Case {
        const char* name;
        std::vector<double> offsets;  // relative, of the proposal from the reference
        double grey;                  // the reference's allowance for a common change
        std::size_t failures;
        bool widened;
    };
    std::vector<double> aerosol, grey;
    for (double w : nm) {
        aerosol.push_back(0.01 * std::pow(w / 500, -1.3));
        grey.push_back(0.02);
    }
    const Case cases[] = {
        {"a noon-peaked cycle's offsets", aerosol, 0, 6, false},  // every channel's beyond 0.3 %
        {"filters aged apart", {0.02, -0.015, 0.01, -0.02, 0.015, -0.01}, 0, 0, true},
        {"a grey change of an old reference", grey, 0.02, 0, false},
        {"no change", {0, 0, 0, 0, 0, 0}, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        langley::Proposal proposal;
        langley::Reference reference;
        for (std::size_t k = 0; k < nm.size(); ++k) {
            proposal.factors.push_back({1 + c.offsets[k], 0, 1e-4, 0, 24, 0});
            reference.factors.push_back(1);
            reference.random.push_back(0.002);
        }
        reference.grey = c.grey;
        reference.source = "the test's";
        const auto e = langley::CheckAgainstReference(proposal, reference, days, {}, r);
        ASSERT_TRUE(e.tested);
        EXPECT_NEAR(e.alpha, 1.3, 1e-9) << "from the half-days' slopes";
        if (c.failures > 0) {
            EXPECT_GE(e.failures.size(), c.failures) << ::testing::PrintToString(e.failures);
            EXPECT_NE(e.failures[0].find("420 nm: aerosol course: the factors moved from the test's"), std::string::npos);
            EXPECT_NEAR(e.share, 0.01, 2e-4);
        } else {
            EXPECT_TRUE(e.failures.empty()) << ::testing::PrintToString(e.failures);
        }
        EXPECT_EQ(e.chi2 > langley::kMaxShapeChi2, c.widened) << e.chi2;
        // The bound: the share and its (widened) error along the shape.
        const double s420 = std::pow(420.0 / 500, -1.3);
        const double widen = c.widened ? std::sqrt(e.chi2) : 1;
        EXPECT_NEAR(e.systematic[0], s420 * std::hypot(e.share, e.shareSigma * widen), 1e-12);
    }
}

TEST(ProposalCsv, OneLinePerChannelWithItsReasons) {
    langley::Proposal proposal;
    proposal.factors = {{0.85, 0.0017, 0.0004, 0.0019, 24, 1}, {0.93, 0.0012, 0.0003, 0.0012, 24, 0}};
    langley::EvidenceCheck check;
    check.failures = {"420 nm: aerosol course: mornings and afternoons disagree", "420 nm: half-days disagree"};
    langley::CourseCheck course;
    course.channels.resize(2);
    course.channels[0].split = 0.011;
    const auto text = langley::ProposalCsv(proposal, check, course, {420, 500}, {0.84, 0.94});
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "Channel (nm),Current factor,Factor,Uncertainty,Statistical (%),Systematic (%),Half-days,Curvature,"
              "Curvature sigma,Morning - afternoon (%),Morning - afternoon sigma (%),Loading slope,Loading slope sigma,"
              "Proposal,Reasons");
    EXPECT_NE(text.find("\n420,0.840000,0.850000,0.001700,0.0471,0.1900,24,0.000e+00,0.000e+00,1.1000,0.0000,0.0000,"
                        "0.0000,refused,aerosol course: mornings and afternoons disagree | half-days disagree\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\n500,0.940000,0.930000,0.001200,0.0323,0.1200,24,"), std::string::npos) << text;
    EXPECT_NE(text.find(",refused,\n"), std::string::npos) << "500 nm has no reason of its own\n" << text;
    EXPECT_EQ(langley::ProposalFileName(120), "langley_proposal_SN120.csv");
}

}  // namespace
