#include "langley_calibration.h"

#include <algorithm>
#include <cmath>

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

}  // namespace

HalfDay CalibrateHalfDay(const std::vector<LangleyPoint>& points, const ChannelRoles& roles,
                         const ObjectiveCriteria& criteria) {
    HalfDay day;
    if (!points.empty()) {
        day.year = points[0].timestamp.Year();
        day.month = points[0].timestamp.Month();
        day.day = points[0].timestamp.Day();
        day.morning = points[0].morning;
    }
    const std::size_t n = roles.wavelengths.size();
    day.channels.resize(n);
    std::vector<double> airmass;
    for (const auto& p : points) airmass.push_back(p.aerosolAirmass);

    for (std::size_t k : roles.aerosol) {
        ChannelLangley& c = day.channels[k];
        c.channel = k;
        c.wavelength = roles.wavelengths[k];
        c.abscissa = "air mass";
        c.x = airmass;
        for (const auto& p : points) c.y.push_back(p.logRatio[k]);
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
                c.y.push_back(p.logRatio[k]);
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
            std::vector<double> lnM, lnPath;
            for (const auto& p : points) {
                lnM.push_back(std::log(p.waterAirmass));
                lnPath.push_back(std::log(p.waterPath));
            }
            const double b = FitLine(lnM, lnPath).slope;
            c.abscissa = fmt::format("m_H2O^{:.3f}", b);
            for (const auto& p : points) {
                c.x.push_back(std::pow(p.waterAirmass, b));
                c.y.push_back(p.logRatio[k] + tauA * p.aerosolAirmass);
            }
            regress(c, airmass, criteria);
        }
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
