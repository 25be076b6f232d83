// atmparam-build OUTPUT [E490_FILE]
//
// Writes a synthetic, deterministic demonstration atmParam.data to OUTPUT. It
// lets the processing run end to end without an instrument's own file; an
// instrument's atmParam.data replaces it. Every table is physically plausible,
// not a calibrated reference. Sources, table by table:
//
// AM0_orvelle  ASTM E-490 (2000) zero-air-mass solar spectrum as shipped by
//              Debian's python3-pyspectral (pyspectral/data/e490_00a.dat,
//              micrometres and W/m2/um; default path below), read as a
//              piecewise-linear curve and averaged over 1 nm bins centred on
//              280 ... 4000 nm, so the energy in every bin is kept; W/m2/nm.
// O3U          Ozone: the SPECTRL2 coefficients ao (Bird and Riordan 1986, in
//              spectrl2.h, 1/atm-cm) interpolated linearly to 1 nm and divided
//              by the Loschmidt constant 2.6867775e19 /cm3 to give the cross-
//              section in cm2 the model multiplies by L. Below 300 nm, where
//              SPECTRL2 stops, the coefficient continues log-linearly with 0.8
//              of its 300-305 nm slope, which reaches about 105 /atm-cm at
//              280 nm as the Hartley band does. Temperature rows 2, 3 are 0.
// O3I          Zero: SPECTRL2 lists no ozone absorption beyond 780 nm.
// O3T          Altitudes 0 ... 101 km; offset c1 = 5 K, factor c2 = 0.2, so the
//              effective ozone temperature (1 - c2) * T - c1 is about 225 K at
//              288 K; limits 200 and 250 K.
// H2O          Water-vapour band model, 17 rows from 440 to 4000 nm. The form
//              selectors make the water-amount, air-mass and pressure factors
//              exactly 1 (c2 = 1, c3 = 0 with c4 = c5 = 0, c7 = -1), so the
//              optical depth is c1 * (m * w)^0.9426. c1 matches the SPECTRL2
//              water transmittance exp(-0.2385 aw x / (1 + 20.07 aw x)^0.45)
//              at x = m * w = 1.5 cm, with aw interpolated to 1 nm.
// O2, CO2      SPECTRL2 mixed-gas coefficients au at relative air mass 1,
//              tau = 1.41 au / (1 + 118.3 au)^0.45, divided by the model's
//              abundance at standard pressure and 0 C (O2 1.67766e5, CO2 at
//              400 ppm 321.07): the bands up to 1330 nm go to O2 (A, B and
//              1.27 um bands), those above to CO2.
// CH4, CO, N2, N2O, O4 and all trace gases (HNO3, HNO2, NO, NO2, NO3, SO2U,
//              SO2I, CH2O, NH3, ClNO, BrO): parametric Gaussian bands at the
//              gases' real band positions (tables below: centre, width,
//              strength). Mixed gases and the per-atm-cm trace gases (NO, SO2I,
//              NH3) are given by their vertical optical depth at standard
//              pressure, divided by the model's abundance there; the other
//              trace gases by absorption cross-sections in cm2 of the
//              published order of magnitude. Temperature coefficients are 0.
// Filters      The twelve interference filters, on 300 ... 1800 nm: peak
//              transmittance 0.5 at the named centre, full width at half
//              maximum the named bandwidth, fourth-order super-Gaussian flanks
//              and 1e-5 out-of-band blocking.
// Detectors    responsivity = QE * wavelength / 1239.84 in A/W, QE a plateau
//              between logistic edges: silicon (BPW20RF: 0.9 from about 380 to
//              1030 nm; S2386-44K: 0.9 with a better ultraviolet edge at 330
//              nm), InGaAs (G12180: 0.85 from 930 to 1680 nm, about 1.06 A/W
//              at 1550 nm). The generic silicon curve equals the BPW20RF one.
// O3_map_MM    Zonal and seasonal ozone climatology on 181 latitudes x 241
//              longitudes: 265 DU at the equator rising as sin^2 of latitude
//              by 95 DU towards the poles, a spring maximum of up to 60 DU
//              (March-April in the north, September-October in the south) and
//              a +-5 DU longitudinal wave; values stay within 250 to 450 DU.
// IC, WC       Ice- and water-cloud transmission shapes, 51 rows (cloud
//              cases of growing optical thickness) x 901 columns (950 ...
//              1850 nm): exp(-s * a(lambda)) with absorption shapes a that
//              rise from 1 um to the 1.45-1.55 um band (ice more at 1.55 um)
//              and s chosen so the 1550 nm value falls linearly from 1 (row
//              0) to 0.2 (row 50), the range of ratios the cloud model
//              searches. All values are positive and smooth.
// N            Not read by the model; left out.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "file_safety/input_file.h"
#include "numeric/math.h"
#include "records/version.h"
#include "reference_data/atm_param_writer.h"
#include "spectrl2.h"

namespace {

using numeric::Table;
using numeric::Vector;

constexpr double Loschmidt = 2.6867775e19;  // molecules per cm3 at 0 C and 1 atm
constexpr double Pi = numeric::Pi;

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

struct Band {
    double centre, width, strength;  // nm, nm (1/e half width), optical depth or cm2
};

double Bands(const std::vector<Band>& bands, double nm) {
    double sum = 0;
    for (const auto& b : bands) sum += b.strength * std::exp(-std::pow((nm - b.centre) / b.width, 2));
    return sum;
}

double Logistic(double x, double x0, double w) { return 1 / (1 + std::exp(-(x - x0) / w)); }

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

// Curves on the filter and detector grid 300 ... 1800 nm (index k is 300 + k nm).
template <typename F>
Table Curve(F value) {
    Table t(2);
    for (int nm = 300; nm <= 1800; ++nm) {
        t[0].push_back(nm);
        t[1].push_back(value(double(nm)));
    }
    return t;
}

Table FilterCurve(double centre, double fwhm) {
    return Curve([=](double nm) { return 1e-5 + 0.5 * std::exp(-std::log(2.0) * std::pow(2 * (nm - centre) / fwhm, 4)); });
}

Table Detector(double qe, double rise, double rise_width, double cutoff, double cutoff_width) {
    return Curve([=](double nm) {
        return qe * Logistic(nm, rise, rise_width) * (1 - Logistic(nm, cutoff, cutoff_width)) * nm / 1239.84;
    });
}

// E-490 resampled to 1 nm bins by averaging its piecewise-linear curve.
bool ExtraterrestrialSpectrum(const std::string& path, Table& am0) {
    // Opened without blocking, a regular file only, read whole under a cap
    // (the E-490 table is about 40 kB).
    constexpr std::uintmax_t kMaxSpectrumBytes = 16u << 20;
    auto text = file_safety::ReadRegularFile(path, kMaxSpectrumBytes, "an extraterrestrial spectrum table");
    if (auto* e = std::get_if<records::Error>(&text)) {
        std::fprintf(stderr, "atmparam-build: %s\n", e->text.c_str());
        return false;
    }
    std::istringstream file(std::get<std::string>(text));
    std::vector<double> x, y;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        double um = 0, w_um = 0;
        if (line.empty() || line[0] == '#' || !(fields >> um >> w_um)) continue;
        x.push_back(um * 1000);
        y.push_back(w_um / 1000);
    }
    if (x.size() < 2 || x.front() > 279.5 || x.back() < 4000.5) return false;
    // Integral of the curve from x[0] to nm.
    std::size_t seg = 0;
    double done = 0;  // integral up to x[seg]
    auto integral = [&](double nm) {
        while (seg + 1 < x.size() && x[seg + 1] <= nm) {
            done += 0.5 * (y[seg] + y[seg + 1]) * (x[seg + 1] - x[seg]);
            ++seg;
        }
        const double f = (nm - x[seg]) / (x[seg + 1] - x[seg]);
        const double y_nm = y[seg] + f * (y[seg + 1] - y[seg]);
        return done + 0.5 * (y[seg] + y_nm) * (nm - x[seg]);
    };
    am0.assign(2, {});
    double below = integral(279.5);
    for (int nm = 280; nm <= 4000; ++nm) {
        const double above = integral(nm + 0.5);
        am0[0].push_back(nm);
        am0[1].push_back(above - below);
        below = above;
    }
    return true;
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

Table OzoneMap(int month) {
    Table map(181, Vector(241));
    for (int r = 0; r < 181; ++r) {
        const double lat = r - 90;
        const double s = std::sin(lat * Pi / 180);
        const double peak_month = lat >= 0 ? 3.5 : 9.5;
        const double season = std::cos(2 * Pi * (month - peak_month) / 12);
        for (int c = 0; c < 241; ++c) {
            const double lon = -180 + 1.5 * c;
            const double wave = 5 * std::cos(lat * Pi / 180) * std::sin(2 * lon * Pi / 180);
            map[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = 265 + 95 * s * s + 60 * std::fabs(s) * season + wave;
        }
    }
    return map;
}

// Cloud shapes: column c is 950 + c nm.
Table CloudTable(const std::vector<Band>& absorption) {
    const double at1550 = 0.02 + Bands(absorption, 1550);
    Table t(51, Vector(901));
    for (int r = 0; r < 51; ++r) {
        const double t1550 = 1 - 0.016 * r;
        const double s = -std::log(t1550);
        for (int c = 0; c < 901; ++c) {
            const double a = (0.02 + Bands(absorption, 950 + c)) / at1550;
            t[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = std::exp(-s * a);
        }
    }
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    constexpr const char* kUsage = "usage: atmparam-build OUTPUT [E490_FILE]\n       atmparam-build --version\n";
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("atmparam-build %s\n", std::string(records::VersionText()).c_str());
        return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::fputs(kUsage, stdout);
        std::fputs("Writes a synthetic, deterministic demonstration atmParam.data to OUTPUT (the reference tables\n"
                   "built from ASTM E-490 and SPECTRL2; E490_FILE defaults to python3-pyspectral's e490_00a.dat).\n"
                   "\n"
                   "Exit status: 0 written, 1 failure (named on standard error), 2 bad usage.\n",
                   stdout);
        return 0;
    }
    if (argc < 2 || argc > 3 || argv[1][0] == '-' || (argc == 3 && argv[2][0] == '-')) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string e490 = argc == 3 ? argv[2] : "/usr/lib/python3/dist-packages/pyspectral/data/e490_00a.dat";
    records::Data d;
    if (!ExtraterrestrialSpectrum(e490, d.AM0_orvelle)) {
        std::fprintf(stderr, "atmparam-build: cannot read the E-490 spectrum %s (python3-pyspectral)\n", e490.c_str());
        return 1;
    }

    d.T365nm_10nm = FilterCurve(365, 10);
    d.T420nm_10nm = FilterCurve(420, 10);
    d.T425nm_25nm = FilterCurve(425, 25);
    d.T492nm_10nm = FilterCurve(492, 10);
    d.T610nm_10nm = FilterCurve(610, 10);
    d.T676nm_10nm = FilterCurve(676, 10);
    d.T780nm_10nm = FilterCurve(780, 10);
    d.T880nm_10nm = FilterCurve(880, 10);
    d.T940nm_10nm = FilterCurve(940, 10);
    d.T950nm_10nm = FilterCurve(950, 10);
    d.T1250nm_25nm = FilterCurve(1250, 25);
    d.T1550nm_25nm = FilterCurve(1550, 25);

    d.Si_responsivity_BPW20RF = Detector(0.9, 380, 25, 1030, 35);
    d.Si_photodiode_responsivity = Detector(0.9, 380, 25, 1030, 35);
    d.Si_responsivity_s2386_44k = Detector(0.9, 330, 20, 1050, 35);
    d.Ingaas_responsivity_g12180 = Detector(0.85, 930, 20, 1680, 15);

    // Mixed gases.
    d.O2 = GasTable(627, 1581, 2, [](double nm) { return nm <= 1330 ? MixedOpticalDepth(nm) / AbuO2 : 0; });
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

    // Trace gases: cross-sections in cm2 unless noted.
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

    // Ozone.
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

    // Water vapour band model, 440 ... 4000 nm.
    d.H2O.assign(17, {});
    for (int nm = 440; nm <= 4000; ++nm) {
        const double aw = Spectrl2(atmparam::Spectrl2Water, nm);
        const double x = 1.5;
        const double tau = 0.2385 * aw * x / std::pow(1 + 20.07 * aw * x, 0.45);
        const double row_values[17] = {double(nm), tau / std::pow(x, 0.9426), 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        for (int r = 0; r < 17; ++r) d.H2O[static_cast<std::size_t>(r)].push_back(row_values[r]);
    }

    Table* maps[] = {&d.O3_map_01, &d.O3_map_02, &d.O3_map_03, &d.O3_map_04, &d.O3_map_05, &d.O3_map_06,
                     &d.O3_map_07, &d.O3_map_08, &d.O3_map_09, &d.O3_map_10, &d.O3_map_11, &d.O3_map_12};
    for (int m = 0; m < 12; ++m) *maps[m] = OzoneMap(m + 1);

    // Ice absorbs most near 1.5-1.55 um, water near 1.45 um; both weakly at 1.03 and 1.25 um.
    d.IC = CloudTable({{1030, 40, 0.05}, {1250, 60, 0.15}, {1530, 90, 1.0}, {1800, 80, 0.4}});
    d.WC = CloudTable({{1030, 40, 0.04}, {1200, 60, 0.12}, {1460, 80, 1.0}, {1800, 80, 0.5}});

    if (auto error = reference_data::WriteAtmParam(argv[1], d)) {
        std::fprintf(stderr, "atmparam-build: %s\n", error->text.c_str());
        return 1;
    }
    return 0;
}
