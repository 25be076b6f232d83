#include "aerosol_course.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace langley {

namespace {

// Mean of v and its standard error from the scatter of v.
struct MeanAndError {
    double mean = 0, sigma = 0;
};
MeanAndError meanOf(const std::vector<double>& v) {
    MeanAndError m;
    if (v.empty()) return m;
    const double n = static_cast<double>(v.size());
    for (double x : v) m.mean += x;
    m.mean /= n;
    if (v.size() < 2) return m;
    double ss = 0;
    for (double x : v) ss += (x - m.mean) * (x - m.mean);
    m.sigma = std::sqrt(ss / (n - 1) / n);
    return m;
}

// Slope of y on x and its standard error (zero with fewer than 3 points or no spread in x).
MeanAndError slopeOf(const std::vector<double>& x, const std::vector<double>& y) {
    MeanAndError s;
    if (x.size() < 3) return s;
    const double n = static_cast<double>(x.size());
    double mx = 0, my = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= n;
    my /= n;
    double sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sxx += (x[i] - mx) * (x[i] - mx);
        sxy += (x[i] - mx) * (y[i] - my);
    }
    if (!(sxx > 0)) return s;
    s.mean = sxy / sxx;
    double ss = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double r = y[i] - (my + s.mean * (x[i] - mx));
        ss += r * r;
    }
    s.sigma = std::sqrt(ss / (n - 2) / sxx);
    return s;
}

// The half-days' values of one channel that the tests read.
struct ChannelSeries {
    std::vector<double> curvature, morningLogF, afternoonLogF, loading, logF;
};

bool significant(double value, double sigma) { return std::abs(value) > kCourseSignificance * sigma; }

// The systematic bound of the three tests and their refusals. Each test's
// bias estimate (curvature times kBiasPerCurvature; half the split, the
// mean of equal numbers of mornings and afternoons carrying half a one-sided
// bias; the loading slope times the mean loading, the distance to the
// extrapolation to no aerosol) is combined with its standard error, and the
// three in quadrature; a test refuses when its estimate is significant and
// beyond kMaxSystematic.
void judge(CourseEvidence& e, double wavelength, std::vector<std::string>& failures) {
    const double curvature = kBiasPerCurvature * std::abs(e.curvature);
    const double split = std::abs(e.split) / 2;
    const double loading = std::abs(e.loading) * e.meanLoading;
    e.systematic = std::hypot(std::hypot(curvature, kBiasPerCurvature * e.curvatureSigma),
                              std::hypot(split, e.splitSigma / 2), std::hypot(loading, e.loadingSigma * e.meanLoading));
    const std::string name = fmt::format("{:.0f} nm: aerosol course: ", wavelength);
    if (significant(e.curvature, e.curvatureSigma) && curvature > kMaxSystematic) {
        failures.push_back(name + fmt::format(
            "the half-days' Langley plots bend ({:+.1e} +- {:.1e} per air mass squared over {} half-days), "
            "as an aerosol that changes over the half-day bends them; a bias up to {:.2f} % is likely; calibrate a "
            "period of steadier aerosol",
            e.curvature, e.curvatureSigma, e.halfDays, curvature * 100));
    }
    if (significant(e.split, e.splitSigma) && split > kMaxSystematic) {
        failures.push_back(name + fmt::format(
            "mornings and afternoons disagree by {:+.2f} % +- {:.2f} % (mornings minus afternoons), as an "
            "aerosol that changes over one half of the day makes them; calibrate a period of steadier aerosol",
            e.split * 100, e.splitSigma * 100));
    }
    if (significant(e.loading, e.loadingSigma) && loading > kMaxSystematic) {
        failures.push_back(name + fmt::format(
            "the factors follow the half-days' AOD(500) ({:+.3f} +- {:.3f} per unit of AOD, {:.2f} % at the "
            "mean AOD {:.3f}), as an aerosol course that grows with the load makes them; calibrate cleaner days",
            e.loading, e.loadingSigma, loading * 100, e.meanLoading));
    }
}

}  // namespace

Curvature CurvatureOf(std::span<const double> x, std::span<const double> y, const std::vector<bool>& used) {
    Curvature c;
    const auto in = [&](std::size_t i) { return used.empty() || used[i]; };
    double n = 0, xm = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (!in(i)) continue;
        n += 1;
        xm += x[i];
    }
    if (n < 4) return c;
    xm /= n;
    // Normal equations of (1, u, u^2), u = x - xm.
    double s1 = 0, s2 = 0, s3 = 0, s4 = 0, t0 = 0, t1 = 0, t2 = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (!in(i)) continue;
        const double u = x[i] - xm, u2 = u * u;
        s1 += u;
        s2 += u2;
        s3 += u2 * u;
        s4 += u2 * u2;
        t0 += y[i];
        t1 += u * y[i];
        t2 += u2 * y[i];
    }
    // Cramer's rule on [[n s1 s2] [s1 s2 s3] [s2 s3 s4]].
    const double det = n * (s2 * s4 - s3 * s3) - s1 * (s1 * s4 - s3 * s2) + s2 * (s1 * s3 - s2 * s2);
    if (!(std::abs(det) > 0)) return c;
    const double a = (t0 * (s2 * s4 - s3 * s3) - s1 * (t1 * s4 - s3 * t2) + s2 * (t1 * s3 - s2 * t2)) / det;
    const double b = (n * (t1 * s4 - s3 * t2) - t0 * (s1 * s4 - s3 * s2) + s2 * (s1 * t2 - t1 * s2)) / det;
    c.value = (n * (s2 * t2 - t1 * s3) - s1 * (s1 * t2 - t1 * s2) + t0 * (s1 * s3 - s2 * s2)) / det;
    double ss = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (!in(i)) continue;
        const double u = x[i] - xm;
        const double r = y[i] - (a + b * u + c.value * u * u);
        ss += r * r;
    }
    // Variance of c: sigma^2 times the (3,3) element of the inverse normal matrix.
    const double cofactor = n * s2 - s1 * s1;
    c.sigma = std::sqrt(ss / (n - 3) * cofactor / det);
    return c;
}

CourseCheck CheckAerosolCourse(const std::vector<HalfDay>& days, const Period& period, const ChannelRoles& roles) {
    const std::size_t channels = roles.wavelengths.size();
    // The aerosol channel nearest 500 nm gives each half-day's loading.
    std::size_t reference = roles.aerosol.empty() ? 0 : roles.aerosol[0];
    for (std::size_t k : roles.aerosol) {
        if (std::abs(roles.wavelengths[k] - 500) < std::abs(roles.wavelengths[reference] - 500)) reference = k;
    }
    std::vector<ChannelSeries> series(channels);
    std::vector<bool> aerosolChannel(channels, false);
    for (std::size_t k : roles.aerosol) {
        if (k < channels) aerosolChannel[k] = true;
    }
    for (const auto& d : days) {
        if (!period.Contains(d) || d.channels.size() != channels || !d.channels[reference].accepted) continue;
        const double aod = -d.channels[reference].slope;
        for (const auto& c : d.channels) {
            if (!c.accepted) continue;
            ChannelSeries& s = series[c.channel];
            const double logF = std::log(c.factor);
            // The ozone and water-vapour channels regress against an
            // abscissa of their own, whose mix of air masses bends their
            // plots without any aerosol course (0.4 % by this test's
            // measure in a December at 3400 m): only the aerosol channels'
            // curvature is tested.
            if (aerosolChannel[c.channel]) s.curvature.push_back(c.curvature);
            (d.morning ? s.morningLogF : s.afternoonLogF).push_back(logF);
            s.loading.push_back(aod);
            s.logF.push_back(logF);
        }
    }
    CourseCheck check;
    for (std::size_t k = 0; k < channels; ++k) {
        const ChannelSeries& s = series[k];
        CourseEvidence e;
        e.halfDays = s.logF.size();
        const auto curvature = meanOf(s.curvature);
        e.curvature = curvature.mean;
        e.curvatureSigma = curvature.sigma;
        const auto morning = meanOf(s.morningLogF), afternoon = meanOf(s.afternoonLogF);
        if (!s.morningLogF.empty() && !s.afternoonLogF.empty()) {
            e.split = morning.mean - afternoon.mean;
            e.splitSigma = std::hypot(morning.sigma, afternoon.sigma);
        }
        const auto [low, high] = std::minmax_element(s.loading.begin(), s.loading.end());
        if (s.loading.size() >= 3 && *high - *low >= kMinLoadingSpan) {
            const auto loading = slopeOf(s.loading, s.logF);
            e.loading = loading.mean;
            e.loadingSigma = loading.sigma;
        }
        e.meanLoading = meanOf(s.loading).mean;
        judge(e, roles.wavelengths[k], check.failures);
        check.channels.push_back(e);
    }
    return check;
}

void CarrySystematic(Proposal& proposal, const CourseCheck& course, const std::vector<double>& reference) {
    for (std::size_t k = 0; k < proposal.factors.size() && k < course.channels.size(); ++k) {
        ProposedFactor& f = proposal.factors[k];
        if (f.halfDays == 0) continue;
        const double fromReference = k < reference.size() ? reference[k] : 0;
        f.systematic = std::hypot(kMethodFloor, course.channels[k].systematic, fromReference);
        f.uncertainty = std::hypot(f.statistical, f.factor * f.systematic);
    }
}

std::string CourseSummary(const CourseCheck& course, const std::vector<double>& wavelengths) {
    std::string out = "  aerosol course: channel  curvature (+-)          morning-afternoon (+-)  loading slope (+-)   "
                      "bound\n";
    for (std::size_t k = 0; k < course.channels.size() && k < wavelengths.size(); ++k) {
        const CourseEvidence& e = course.channels[k];
        out += fmt::format("  {:20.0f} nm  {:+.2e} ({:.1e})   {:+6.3f} % ({:.3f} %)    {:+7.4f} ({:.4f})   {:.3f} %\n",
                           wavelengths[k], e.curvature, e.curvatureSigma, e.split * 100, e.splitSigma * 100,
                           e.loading, e.loadingSigma, e.systematic * 100);
    }
    return out;
}

}  // namespace langley
