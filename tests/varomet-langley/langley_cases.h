// The Langley closure cases: a direct instrument on a high-altitude clear
// site (3400 m, AOD(500) 0.025, stable) with known calibration factors
// between 0.85 and 1.15, one day at one-minute steps, and the atmospheres
// the cases vary.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "forward_simulation.h"
#include "records/records.h"

namespace langleycases {

using varometsim::Truth;

inline const records::GeoLocation kSite{19.54, -155.58, 3400, 0};

// The instrument as it truly is.
inline records::Calibration trueCalibration() {
    records::Calibration cal;
    cal.SerialNumber = 120;
    cal.Date = records::DateTime::FromFields(2021, 3, 15, 0, 0, 0);
    cal.AdcSlope = 1.02;
    cal.AdcIntercept = 0.001;
    cal.It1CalibrationFactor = 1;
    cal.ReferenceTemperature = 25;
    cal.TempCoefficients = {0.02, 0.01, 0.01, 0.01, 0.02, 0.05};
    cal.CalibrationFactors = {0.85, 0.93, 1.0, 1.07, 1.15, 0.9};
    return cal;
}

inline std::string siteSettings() {
    return fmt::format("Altitude <{}> m\nLongitude <{}> degrees\nLatitude <{}> degrees\nAutoMode <1>\n", kSite.Altitude,
                       kSite.Longitude, kSite.Latitude);
}

// A uniform number in [0, 1) from the generator's bits: the same sequence
// on every platform (std::uniform_real_distribution is not).
inline double uniform(std::mt19937_64& rng) { return static_cast<double>(rng() >> 11) * 0x1.0p-53; }

// 15 June 2021 (or another June day) at one-minute (or step-minute) steps
// from 05:40 to 18:40 site time (UTC-10): sunrise to sunset, the aerosol air
// mass passing 6 and 2 in both halves. The ambient temperature rises 3 degC
// towards noon and falls after it.
inline std::vector<Truth> clearDay(int day = 15, int step = 1) {
    std::vector<Truth> rows;
    for (int minute = 5 * 60 + 40; minute <= 18 * 60 + 40; minute += step) {
        Truth t;
        t.timestamp = records::DateTime::FromFields(2021, 6, day, minute / 60, minute % 60, 0);
        t.timezone = -10;
        t.pressure = 67.0;
        t.temperature = 5 + 3 * (1 - std::abs(minute - 750) / 390.0);
        t.aod500 = 0.025;
        t.angstrom = 1.3;
        t.ozone = 265;
        t.water = 0.3;
        rows.push_back(t);
    }
    return rows;
}

inline bool isMorning(const Truth& t) { return t.timestamp.Hour() * 60 + t.timestamp.Minute() < 750; }

// The clear day with AOD(500) rising by 0.01 from 06:00 to 12:30 (then stable).
inline std::vector<Truth> risingAerosolDay() {
    auto rows = clearDay();
    for (auto& t : rows) {
        const double minute = static_cast<double>(t.timestamp.Hour() * 60 + t.timestamp.Minute());
        t.aod500 = 0.025 + 0.01 * std::clamp((minute - 360) / 390, 0.0, 1.0);
    }
    return rows;
}

// The clear day with a broken-cloud morning: in seven minutes of ten a cloud
// crosses the sun (beam transmittance 0.2-0.9), in the others the beam
// passes cloud edges and moist haze (0.93-1); the afternoon is clear.
inline std::vector<Truth> brokenCloudMorning() {
    auto rows = clearDay();
    std::mt19937_64 rng(2021);
    for (auto& t : rows) {
        if (!isMorning(t)) continue;
        t.cloud = uniform(rng) < 0.7 ? 0.2 + 0.7 * uniform(rng) : 0.93 + 0.07 * uniform(rng);
    }
    return rows;
}

}  // namespace langleycases
