// The closure cases shared by the closure tests: a direct instrument at
// Golden, Colorado, and rows over elevations of 15 to 73 degrees, AOD(500)
// 0.02 to 0.6, ozone 250 to 450 DU and water 0.3 to 4 cm, with the error
// table the tests print.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "forward_simulation.h"
#include "records/records.h"
#include "support/demo_instruments.h"

namespace closure {

using varometsim::Truth;

inline const records::GeoLocation kSite = testsupport::kGolden;

inline records::Calibration directCalibration() { return testsupport::DirectCalibration(); }

// The nine-channel global instrument of the same station.
inline records::Calibration globalCalibration() { return testsupport::GlobalCalibration(); }

// The calibration as the instrument's JSON file; numbers in their shortest
// exact decimal form, so the program reads back the same doubles.
inline std::string calibrationJson(const records::Calibration& cal) {
    const auto list = [](const std::vector<double>& v) { return fmt::format("[{}]", fmt::join(v, ", ")); };
    return fmt::format(
        "{{\"SerialNumber\": {}, \"Date\": \"2021-03-15T00:00:00Z\", \"AdcSlope\": {}, \"AdcIntercept\": {}, "
        "\"It1CalibrationFactor\": {}, \"ReferenceTemperature\": {}, \"TempCoefficients\": {}, "
        "\"CalibrationFactors\": {}}}\n",
        cal.SerialNumber, cal.AdcSlope, cal.AdcIntercept, cal.It1CalibrationFactor, cal.ReferenceTemperature,
        list(cal.TempCoefficients), list(cal.CalibrationFactors));
}

// The site as user_settings.ini, batch mode.
inline std::string siteSettings() {
    return fmt::format("Altitude <{}> m\nLongitude <{}> degrees\nLatitude <{}> degrees\nAutoMode <1>\n", kSite.Altitude,
                       kSite.Longitude, kSite.Latitude);
}

// The demonstration climatology's June ozone at the site (DU).
constexpr double kJuneClimatology = 316;

// Rows every 12 minutes from 06:02 to 13:26 site time on 15 June (elevations
// from about 15 to 73 degrees); the truth values walk their ranges with
// different strides so that every combination region is visited.
inline std::vector<Truth> closureRows() {
    std::vector<Truth> rows;
    for (int n = 0; n < 38; ++n) {
        const int minutes = 6 * 60 + 2 + 12 * n;
        Truth t;
        t.timestamp = records::DateTime::FromFields(2021, 6, 15, minutes / 60, minutes % 60, 0);
        t.timezone = -7;
        t.pressure = 83.2;
        t.temperature = 15 + n * 0.3;
        t.aod500 = 0.02 + 0.58 * std::fmod(n * 0.37, 1.0);
        t.angstrom = 0.5 + 1.5 * std::fmod(n * 0.61, 1.0);
        t.ozone = 250 + 200 * std::fmod(n * 0.23, 1.0);
        t.water = 0.3 + 3.7 * std::fmod(n * 0.53, 1.0);
        rows.push_back(t);
    }
    return rows;
}

// The same times at the climatological ozone and 0.3 to 1.5 cm of water.
inline std::vector<Truth> climatologyRows() {
    auto rows = closureRows();
    for (std::size_t n = 0; n < rows.size(); ++n) {
        rows[n].ozone = kJuneClimatology;
        rows[n].water = 0.3 + 1.2 * std::fmod(n * 0.53, 1.0);
    }
    return rows;
}

// Two aerosol modes over the same times from 06:26 (elevation 20 degrees;
// lower, under the smoke's 0.45, the retrieval leaves the aerosol and
// quillon's clearness screen reports none), one row in two (18 rows): "dust
// arriving on a fine background" (fine 0.06-0.10, exponent 1.7, curvature
// -0.2; coarse dust, exponent 0.15, growing smoothly to 0.45 from 10:00) and
// "smoke over dust" (dust 0.25-0.30, exponent 0.25, under smoke growing from
// 0.2 to 0.9, exponent 1.9, curvature -0.35), as scripts/closure-figures
// simulates them over a whole day.
inline std::vector<Truth> twoModeRows(bool smoke) {
    std::vector<Truth> rows;
    const auto step = [](double hours, double start, double end) {
        if (hours <= start) return 0.0;
        if (hours >= end) return 1.0;
        return 0.5 - 0.5 * std::cos(M_PI * (hours - start) / (end - start));
    };
    for (int n = 2; n < 38; n += 2) {
        const int minutes = 6 * 60 + 2 + 12 * n;
        const double hours = minutes / 60.0;
        Truth t;
        t.timestamp = records::DateTime::FromFields(2021, 6, 15, minutes / 60, minutes % 60, 0);
        t.timezone = -7;
        t.pressure = 83.2;
        t.temperature = 20;
        t.ozone = 290 + 40 * std::fmod(n * 0.23, 1.0);
        t.water = 0.6 + 1.6 * std::fmod(n * 0.53, 1.0);
        if (smoke) {
            t.fine = {0.2 + 0.7 * step(hours, 6, 18), 1.9, -0.35};
            t.coarse = {0.25 + 0.05 * std::fmod(n * 0.61, 1.0), 0.25, 0};
        } else {
            t.fine = {0.06 + 0.04 * std::fmod(n * 0.37, 1.0), 1.7, -0.2};
            t.coarse = {0.45 * step(hours, 10, 16), 0.15, 0};
        }
        rows.push_back(t);
    }
    return rows;
}

struct Errors {
    std::vector<double> aod, ozone, water, dni;  // retrieved - truth: AOD, DU, mm, % of DNI
    std::vector<double> elevation;
};

inline double maxAbs(const std::vector<double>& v) {
    double m = 0;
    for (double x : v) m = std::max(m, std::abs(x));
    return m;
}

inline double rms(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x * x;
    return v.empty() ? 0 : std::sqrt(s / v.size());
}

inline void report(const std::string& title, const Errors& e) {
    if (e.elevation.empty()) return;
    std::printf("%s (%zu rows, elevation %.1f-%.1f deg)\n", title.c_str(), e.aod.size(),
                *std::min_element(e.elevation.begin(), e.elevation.end()),
                *std::max_element(e.elevation.begin(), e.elevation.end()));
    std::printf("  AOD 500 nm      max %.5f  rms %.5f\n", maxAbs(e.aod), rms(e.aod));
    std::printf("  ozone (DU)      max %.3f  rms %.3f\n", maxAbs(e.ozone), rms(e.ozone));
    std::printf("  water (mm)      max %.4f  rms %.4f\n", maxAbs(e.water), rms(e.water));
    std::printf("  DNI (%%)         max %.4f  rms %.4f\n", maxAbs(e.dni), rms(e.dni));
}

}  // namespace closure
