#include "langley_calibration.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "aerosol_course.h"

namespace langley {

namespace {

// Regression of y on x with the objective criteria and the air-mass span of
// the kept points; fills everything but channel, wavelength and abscissa.
void regress(ChannelLangley& c, const std::vector<double>& airmass, const ObjectiveCriteria& criteria) {
    const ObjectiveFit fit = ObjectiveLangleyFit(c.x, c.y, criteria);
    c.kept = fit.used;
    c.used = fit.line.points;
    c.slope = fit.line.slope;
    c.intercept = fit.line.intercept;
    c.factor = std::exp(-fit.line.intercept);
    c.uncertainty = c.factor * fit.line.interceptSigma;
    c.accepted = fit.accepted;
    c.reason = fit.reason;
    if (!c.accepted) return;
    double lo = INFINITY, hi = -INFINITY;
    for (std::size_t i = 0; i < airmass.size(); ++i) {
        if (!c.kept[i]) continue;
        lo = std::min(lo, airmass[i]);
        hi = std::max(hi, airmass[i]);
    }
    if (hi - lo < criteria.minSpan) {
        c.accepted = false;
        c.reason = fmt::format("points span {:.2f} air masses, {} needed", hi - lo, criteria.minSpan);
        return;
    }
    const Curvature curvature = CurvatureOf(c.x, c.y, c.kept);
    c.curvature = curvature.value;
    c.curvatureSigma = curvature.sigma;
}

ChannelLangley refused(std::size_t k, double wavelength, std::string reason) {
    ChannelLangley c;
    c.channel = k;
    c.wavelength = wavelength;
    c.reason = std::move(reason);
    return c;
}

// Aerosol optical depth at wavelength from the Langley slopes (-tau) of two
// aerosol channels: Angstrom law through both when both depths are
// positive, otherwise linear in wavelength (a clean sky's depths can fall
// to the noise).
double aerosolDepthAt(double wavelength, const ChannelLangley& a, const ChannelLangley& b) {
    const double ta = -a.slope, tb = -b.slope;
    if (ta > 0 && tb > 0) {
        const double alpha = -std::log(tb / ta) / std::log(b.wavelength / a.wavelength);
        return ta * std::pow(wavelength / a.wavelength, -alpha);
    }
    return ta + (tb - ta) * (wavelength - a.wavelength) / (b.wavelength - a.wavelength);
}

// Slant optical depth of u cm of water in channel k at point p. A band's
// water depth grows as a power of the column (strong lines saturate, so the
// power is below 1 and changes slowly with the column): the depth is
// interpolated as a power law between the sampled columns, ln d linear in
// ln u, and the nearest segment's power law is extended below the first and
// beyond the last column. (Linear interpolation between 1 and 3 cm and
// between 3 and 6 cm biased the 880 nm factor by -0.15 % at 2-4 cm and the
// water-vapour channel's air-mass exponent with it.)
double waterDepthAt(const LangleyPoint& p, std::size_t k, double u) {
    const auto& depth = p.waterDepth[k];
    if (u <= 0) return 0;
    std::size_t j = 1;
    while (j + 1 < std::size(kWaterGridCm) && u > kWaterGridCm[j]) ++j;
    const double u0 = kWaterGridCm[j - 1], u1 = kWaterGridCm[j];
    const double d0 = depth[j - 1], d1 = depth[j];
    if (!(d0 > 0) || !(d1 > d0)) {
        // No measurable water absorption in the band (or not growing with
        // the column): linear in the column through the nearest sample.
        return d1 * u / u1;
    }
    const double power = std::log(d1 / d0) / std::log(u1 / u0);
    return d0 * std::pow(u / u0, power);
}

// The water column whose model depth in the water-vapour channel, at the
// half-day's middle point, equals the fitted one (-slope * x there), found by
// bisection of waterDepthAt (which grows with the column); none when the
// column would leave 0 to the last sampled column.
std::optional<double> waterColumn(const std::vector<LangleyPoint>& points, const ChannelLangley& water,
                                  std::size_t k) {
    const LangleyPoint& mid = points[points.size() / 2];
    const double fitted = -water.slope * water.x[points.size() / 2];
    double lo = 0, hi = kWaterGridCm[std::size(kWaterGridCm) - 1];
    if (!(fitted > 0) || !(fitted <= waterDepthAt(mid, k, hi))) return std::nullopt;
    for (int i = 0; i < 60; ++i) {  // 6 cm / 2^60: far below any meaning
        const double u = (lo + hi) / 2;
        (waterDepthAt(mid, k, u) < fitted ? lo : hi) = u;
    }
    return (lo + hi) / 2;
}

// Passes of the regressions: the first without water in the aerosol and
// ozone channels, the next ones with the column the water-vapour channel
// found in the pass before (the aerosol slopes and the column depend on
// each other only weakly, so two refinements settle them).
constexpr int kWaterPasses = 3;

// One pass of every channel's regression, with water column u (cm) added to
// the known atmosphere of the aerosol and ozone channels.
void regressAll(HalfDay& day, const std::vector<LangleyPoint>& points, const ChannelRoles& roles,
                const ObjectiveCriteria& criteria, double u) {
    const std::size_t n = roles.wavelengths.size();
    day.channels.assign(n, ChannelLangley{});
    std::vector<double> airmass;
    for (const auto& p : points) airmass.push_back(p.aerosolAirmass);

    for (std::size_t k : roles.aerosol) {
        ChannelLangley& c = day.channels[k];
        c.channel = k;
        c.wavelength = roles.wavelengths[k];
        c.abscissa = "air mass";
        c.x = airmass;
        for (const auto& p : points) c.y.push_back(p.logRatio[k] + waterDepthAt(p, k, u));
        regress(c, airmass, criteria);
    }

    // Ozone channel.
    {
        const std::size_t k = roles.ozone;
        const ChannelLangley& below = day.channels[roles.ozoneBelow];
        const ChannelLangley& above = day.channels[roles.ozoneAbove];
        if (!below.accepted || !above.accepted) {
            day.channels[k] = refused(k, roles.wavelengths[k], "a neighbouring aerosol channel was refused");
        } else {
            ChannelLangley& c = day.channels[k];
            c.channel = k;
            c.wavelength = roles.wavelengths[k];
            c.abscissa = "ozone-weighted air mass";
            const double tauA = std::max(0.0, aerosolDepthAt(c.wavelength, below, above));
            for (const auto& p : points) {
                const double weight = tauA + p.ozoneDepth;
                c.x.push_back(weight > 0 ? (tauA * p.aerosolAirmass + p.ozoneDepth * p.ozoneAirmass) / weight
                                         : p.ozoneAirmass);
                c.y.push_back(p.logRatio[k] + waterDepthAt(p, k, u));
            }
            regress(c, airmass, criteria);
        }
    }

    // Water-vapour channel.
    {
        const std::size_t k = roles.water;
        std::vector<const ChannelLangley*> accepted;
        for (std::size_t a : roles.aerosol) {
            if (day.channels[a].accepted) accepted.push_back(&day.channels[a]);
        }
        if (accepted.size() < 2) {
            day.channels[k] = refused(k, roles.wavelengths[k], "fewer than two aerosol channels accepted");
        } else {
            ChannelLangley& c = day.channels[k];
            c.channel = k;
            c.wavelength = roles.wavelengths[k];
            const double tauA =
                std::max(0.0, aerosolDepthAt(c.wavelength, *accepted[accepted.size() - 2], *accepted.back()));
            // Abscissa: the model's slant water depth of the column along
            // each row's path, scaled to equal the water air mass at the
            // half-day's middle row (a Beer-law band would give the air mass
            // itself). The column is the one the previous pass found, the
            // reference column in the first.
            const double column = u > 0 ? u : kWaterGridCm[kReferenceWater];
            const LangleyPoint& mid = points[points.size() / 2];
            const double scale = mid.waterAirmass / waterDepthAt(mid, k, column);
            c.abscissa = fmt::format("water-path air mass ({:.2f} cm)", column);
            for (const auto& p : points) {
                c.x.push_back(waterDepthAt(p, k, column) * scale);
                c.y.push_back(p.logRatio[k] + tauA * p.aerosolAirmass);
            }
            regress(c, airmass, criteria);
        }
    }
}

}  // namespace

HalfDay CalibrateHalfDay(const std::vector<LangleyPoint>& points, const ChannelRoles& roles,
                         const ObjectiveCriteria& criteria) {
    HalfDay day;
    if (points.empty()) return day;
    day.year = points[0].timestamp.Year();
    day.month = points[0].timestamp.Month();
    day.day = points[0].timestamp.Day();
    day.morning = points[0].morning;
    regressAll(day, points, roles, criteria, 0);
    for (int pass = 1; pass < kWaterPasses; ++pass) {
        const ChannelLangley& water = day.channels[roles.water];
        if (!water.accepted) break;
        const auto u = waterColumn(points, water, roles.water);
        if (!u) break;
        day.waterColumn = *u;
        regressAll(day, points, roles, criteria, *u);
    }
    return day;
}

std::vector<HalfDay> CalibrateHalfDays(std::vector<LangleyPoint> points, const ChannelRoles& roles,
                                       const ObjectiveCriteria& criteria) {
    std::stable_sort(points.begin(), points.end(),
                     [](const LangleyPoint& a, const LangleyPoint& b) { return a.timestamp < b.timestamp; });
    std::vector<HalfDay> days;
    std::vector<LangleyPoint> group;
    const auto sameHalf = [](const LangleyPoint& a, const LangleyPoint& b) {
        return a.morning == b.morning && a.timestamp.Year() == b.timestamp.Year() &&
               a.timestamp.Month() == b.timestamp.Month() && a.timestamp.Day() == b.timestamp.Day();
    };
    for (auto& p : points) {
        if (!group.empty() && !sameHalf(group.back(), p)) {
            days.push_back(CalibrateHalfDay(group, roles, criteria));
            group.clear();
        }
        group.push_back(std::move(p));
    }
    if (!group.empty()) days.push_back(CalibrateHalfDay(group, roles, criteria));
    return days;
}

}  // namespace langley
