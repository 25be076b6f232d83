#include "gas_tables.h"

#include <algorithm>
#include <cmath>

#include "gaussian_bands.h"
#include "spectrl2.h"

namespace atmparam {

namespace {

using numeric::Table;

constexpr double Loschmidt = 2.6867775e19;  // molecules per cm3 at 0 C and 1 atm

// Model abundances at standard pressure and 0 C (pressure and temperature ratio 1).
constexpr double AbuO2 = 1.67766e5;
constexpr double AbuCo2 = 0.802685 * 400;
constexpr double AbuCh4 = 1.31195 * 1.1245;
const double AbuCo = 0.31491 * std::exp(0.82546 - 2.9753 + 0.88437);
constexpr double AbuN2 = 3.8298;
constexpr double AbuN2o = 0.24344;
constexpr double AbuO4 = 1.8171e4 * Loschmidt * Loschmidt * 1e-46;  // includes the model's 1e-46
constexpr double AbuNo = 1e-4 * (0.74039 + 2.4154);
const double AbuSo2 = 1.114e-5 * std::exp(0.81356 + 3.0448 - 1.5652);
const double AbuNh3 = std::exp(-8.6472);

// Linear interpolation in the SPECTRL2 table (held constant outside it).
double Spectrl2(const double (&values)[122], double nm) {
    const auto& w = atmparam::Spectrl2Wavelength;
    if (nm <= w[0]) return values[0];
    for (int i = 1; i < 122; ++i) {
        if (nm <= w[i]) {
            // Convex weights, clamped: the result stays between the two table
            // values, so a coefficient never turns a hair negative by rounding.
            const double t = std::clamp((nm - w[i - 1]) / (w[i] - w[i - 1]), 0.0, 1.0);
            return values[i - 1] * (1 - t) + values[i] * t;
        }
    }
    return values[121];
}

// SPECTRL2's coefficients linearly interpolated as the model integrates
// them, but for a band's edge next to a window: where a node's neighbour
// holds less than 1 % of its coefficient (a window beside the band), the
// window's value holds up to halfway between the two nodes and the band rises
// only over the second half of the gap (falls over the first). Linear
// interpolation across the whole gap would spread a band's coefficient into
// the window (880 to 905 nm puts water into the 880 nm channel from 881 nm
// on; 667.6 to 690 nm into the 676 nm channel).
double Spectrl2Edged(const double (&values)[122], double nm) {
    const auto& w = atmparam::Spectrl2Wavelength;
    if (nm <= w[0]) return values[0];
    for (int i = 1; i < 122; ++i) {
        if (nm > w[i]) continue;
        double from = w[i - 1], to = w[i];
        const double low = values[i - 1], high = values[i];
        const double middle = 0.5 * (w[i - 1] + w[i]);
        if (low < 0.01 * high) {  // rising into a band: the window holds to the middle
            if (nm <= middle) return low;
            from = middle;
        } else if (high < 0.01 * low) {  // falling into a window: the band ends at the middle
            if (nm >= middle) return high;
            to = middle;
        }
        // Convex weights, clamped, as in Spectrl2.
        const double t = std::clamp((nm - from) / (to - from), 0.0, 1.0);
        return low * (1 - t) + high * t;
    }
    return values[121];
}

// An O2 band: where SPECTRL2's nodes hold it (linear between them) and where
// the spectroscopy puts its lines (1 nm cells firstNm ... lastNm).
struct PlacedBand {
    double spectrl2FromNm, spectrl2ToNm;
    int firstNm, lastNm;
};

// B band (b1Sigma_g+ v=1 <- X3Sigma_g-): R head at 686.7 nm (Fraunhofer's B
// line), P branch to about 694 nm. A band (v=0): R head at 759.4 nm
// (Fraunhofer's A line), origin 762.1 nm, P branch to about 770 nm (Babcock
// and Herzberg, Astrophys. J. 108 (1948) 167). a1Delta_g band: origin
// 1268.7 nm, branches from about 1259 to 1285 nm. SPECTRL2 tabulates them at
// nodes up to 22 nm away (690, 762.5/767.5, 1240-1290 nm).
constexpr PlacedBand kO2Bands[] = {{667.6, 710.0, 687, 694}, {757.5, 780.0, 760, 770}, {1200.0, 1330.0, 1259, 1285}};

double MixedOpticalDepth(double nm);

// The band's uniform optical depth over its cells that keeps SPECTRL2's
// equivalent width at air mass 1, W = integral of (1 - exp(-tau)) over the
// nodes' span (0.01 nm steps, midpoint rule): tau = -ln(1 - W / cells).
double PlacedOpticalDepth(const PlacedBand& band) {
    const int steps = static_cast<int>(std::lround((band.spectrl2ToNm - band.spectrl2FromNm) * 100));
    double width = 0;
    for (int k = 0; k < steps; ++k) width += (1 - std::exp(-MixedOpticalDepth(band.spectrl2FromNm + (k + 0.5) / 100))) / 100;
    const double cells = band.lastNm - band.firstNm + 1;
    return -std::log(1 - std::min(width / cells, 0.99));
}

double O2OpticalDepth(double nm) {
    for (const auto& band : kO2Bands)
        if (nm >= band.firstNm && nm <= band.lastNm) return PlacedOpticalDepth(band);
    return 0;
}

// A gas table: row 0 the band's wavelengths, row 1 values, further rows zero.
template <typename F>
Table GasTable(int first_nm, int last_nm, int rows, F value) {
    Table t(static_cast<std::size_t>(rows));
    for (int nm = first_nm; nm <= last_nm; ++nm) {
        t[0].push_back(nm);
        t[1].push_back(value(double(nm)));
        for (int r = 2; r < rows; ++r) t[static_cast<std::size_t>(r)].push_back(0);
    }
    return t;
}

double OzoneCoefficient(double nm) {  // 1/atm-cm
    if (nm >= 300) return Spectrl2(atmparam::Spectrl2Ozone, nm);
    const double slope = 0.8 * std::log(10.0 / 4.8) / 5;
    return 10 * std::exp(slope * (300 - nm));
}

double MixedOpticalDepth(double nm) {
    const double au = Spectrl2(atmparam::Spectrl2Mixed, nm);
    return 1.41 * au / std::pow(1 + 118.3 * au, 0.45);
}

}  // namespace

void AddMixedGases(records::Data& d) {
    d.O2 = GasTable(627, 1581, 2, [](double nm) { return O2OpticalDepth(nm) / AbuO2; });
    d.CO2 = GasTable(1036, 4000, 2, [](double nm) { return nm > 1330 ? MixedOpticalDepth(nm) / AbuCo2 : 0; });
    d.CH4 = GasTable(1617, 4000, 2, [](double nm) {
        return Bands({{1666, 15, 0.02}, {2320, 45, 0.15}, {3310, 60, 0.8}}, nm) / AbuCh4;
    });
    d.CO = GasTable(2310, 2405, 2, [](double nm) { return Bands({{2350, 30, 0.01}}, nm) / AbuCo; });
    d.N2 = GasTable(3645, 4000, 2, [](double nm) { return Bands({{4150, 120, 0.05}}, nm) / AbuN2; });
    d.N2O = GasTable(1950, 4000, 2, [](double nm) { return Bands({{2870, 25, 0.02}, {3900, 30, 0.05}}, nm) / AbuN2o; });
    d.O4 = GasTable(280, 1593, 2, [](double nm) {
        return Bands({{477, 8, 0.004}, {577, 10, 0.01}, {630, 8, 0.007}, {1065, 12, 0.004}, {1270, 15, 0.006}}, nm) / AbuO4;
    });
}

void AddTraceGases(records::Data& d) {
    // Cross-sections in cm2 unless noted.
    d.HNO3 = GasTable(280, 350, 3, [](double nm) { return 2 * std::exp(-(nm - 280) / 13); });  // in 1e-20 cm2
    d.HNO2 = GasTable(300, 397, 2, [](double nm) {
        return 2e-20 + Bands({{341, 3, 2e-19}, {354, 3, 3e-19}, {368, 3, 5e-19}, {384, 3, 4e-19}}, nm);
    });
    d.NO = GasTable(2645, 2745, 2, [](double nm) { return Bands({{2700, 25, 0.001}}, nm) / AbuNo; });  // per atm-cm
    d.NO2 = GasTable(280, 926, 3, [](double nm) { return 6e-19 * std::exp(-std::pow((nm - 415) / 150, 2)); });
    d.NO3 = GasTable(400, 703, 3, [](double nm) { return 1e-19 + Bands({{662, 6, 2e-17}, {623, 12, 7e-18}}, nm); });
    d.SO2U = GasTable(280, 420, 3, [](double nm) { return 1.2e-18 * std::exp(-std::pow((nm - 280) / 22, 2)); });
    d.SO2I = GasTable(3955, 4000, 2, [](double nm) { return Bands({{4000, 25, 0.001}}, nm) / AbuSo2; });  // per atm-cm
    d.CH2O = GasTable(280, 400, 3, [](double nm) {
        return 5e-21 + Bands({{304, 2, 3e-20}, {316, 2, 4e-20}, {326, 2, 5e-20}, {339, 2, 4e-20}, {353, 2, 2e-20}}, nm);
    });
    d.NH3 = GasTable(1900, 4000, 2, [](double nm) {
        return Bands({{2000, 30, 0.002}, {2250, 25, 0.001}, {3000, 50, 0.01}}, nm) / AbuNh3;  // per atm-cm
    });
    d.ClNO = GasTable(280, 432, 4, [](double nm) { return 1e-19 * std::exp(-(nm - 280) / 40); });
    d.BrO = GasTable(296, 384, 2, [](double nm) {
        return Bands({{318, 5, 4e-18}, {329, 3, 8e-18}, {338, 3, 1e-17}, {348, 3, 8e-18}}, nm);
    });
}

void AddOzone(records::Data& d) {
    d.O3U = GasTable(280, 1091, 4, [](double nm) { return OzoneCoefficient(nm) / Loschmidt; });
    d.O3I = GasTable(2470, 4000, 2, [](double) { return 0.0; });
    d.O3T.assign(5, {});
    for (int km = 0; km <= 101; ++km) {
        d.O3T[0].push_back(km);
        d.O3T[1].push_back(5);
        d.O3T[2].push_back(0.2);
        d.O3T[3].push_back(200);
        d.O3T[4].push_back(250);
    }
}

void AddWaterVapour(records::Data& d) {
    // 440 ... 4000 nm.
    d.H2O.assign(17, {});
    for (int nm = 440; nm <= 4000; ++nm) {
        const double aw = Spectrl2Edged(atmparam::Spectrl2Water, nm);
        const double x = 1.5;
        const double tau = 0.2385 * aw * x / std::pow(1 + 20.07 * aw * x, 0.45);
        const double row_values[17] = {double(nm), tau / std::pow(x, 0.9426), 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        for (int r = 0; r < 17; ++r) d.H2O[static_cast<std::size_t>(r)].push_back(row_values[r]);
    }
}

}  // namespace atmparam
