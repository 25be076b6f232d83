#include "langley_calibration.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <utility>

#include <fmt/format.h>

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
    }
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

// Slant optical depth of u cm of water in channel k at point p: linear
// between the sampled columns (and from 0 at no water), extended linearly
// beyond the last.
double waterDepthAt(const LangleyPoint& p, std::size_t k, double u) {
    const auto& depth = p.waterDepth[k];
    double u0 = 0, d0 = 0;
    for (std::size_t j = 0; j < std::size(kWaterGridCm); ++j) {
        if (u <= kWaterGridCm[j] || j + 1 == std::size(kWaterGridCm)) {
            return d0 + (depth[j] - d0) * (u - u0) / (kWaterGridCm[j] - u0);
        }
        u0 = kWaterGridCm[j];
        d0 = depth[j];
    }
    return 0;
}

// The water column whose model depth in the water-vapour channel, at the
// half-day's middle point, equals the fitted one (-slope * x there); none
// when the column would leave 0 to the last sampled column.
std::optional<double> waterColumn(const std::vector<LangleyPoint>& points, const ChannelLangley& water,
                                  std::size_t k) {
    const std::size_t mid = points.size() / 2;
    const double fitted = -water.slope * water.x[mid];
    const auto& depth = points[mid].waterDepth[k];
    double u0 = 0, d0 = 0;
    for (std::size_t j = 0; j < std::size(kWaterGridCm); ++j) {
        if (fitted <= depth[j]) {
            if (fitted < 0 || depth[j] <= d0) return std::nullopt;
            return u0 + (kWaterGridCm[j] - u0) * (fitted - d0) / (depth[j] - d0);
        }
        u0 = kWaterGridCm[j];
        d0 = depth[j];
    }
    return std::nullopt;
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
            std::vector<double> lnM, lnDepth;
            for (const auto& p : points) {
                lnM.push_back(std::log(p.waterAirmass));
                lnDepth.push_back(std::log(p.waterDepth[k][kReferenceWater]));
            }
            const double b = FitLine(lnM, lnDepth).slope;
            c.abscissa = fmt::format("m_H2O^{:.3f}", b);
            for (const auto& p : points) {
                c.x.push_back(std::pow(p.waterAirmass, b));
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
