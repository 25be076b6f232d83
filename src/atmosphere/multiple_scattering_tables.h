// Coefficient tables of the multiple-scattering model: the rational
// regressions of the diffuse-irradiance parametrisation of Gueymard's SMARTS2
// model (C. A. Gueymard, SMARTS2, a simple model of the atmospheric
// radiative transfer of sunshine, FSEC-PF-270-95, Florida Solar Energy
// Center, 1995), one row per published regression, columns in the order the
// regressions are written.
//
// A row is   (c0 + c1 x + c2 x^2 + c3 x^3 + c4 x^4 + cs sqrt(x))
//          / (1 + d1 x + d2 x^2 + ds sqrt(x)),
// its terms summed left to right; a zero coefficient marks a term the
// regression does not have (it is left out, not added as zero), and a row
// without denominator terms is not divided.
#pragma once

#include <array>
#include <cmath>

namespace atmosphere::multiple_scattering_tables {

struct Regression {
    double c0, c1, c2, c3, c4, cs;  // numerator
    double d1, d2, ds;              // denominator after its leading 1
};

// The variable of a set of regressions and its powers, as the model forms
// them: x^2 = x x, x^3 = x^2 x, x^4 = x^3 x.
struct Powers {
    double x, x2, x3, x4, sqrt_x;
};

inline Powers powersOf(double x) {
    const double x2 = x * x;
    const double x3 = x2 * x;
    return {x, x2, x3, x3 * x, std::sqrt(x)};
}

constexpr double evaluate(const Regression& r, const Powers& p) {
    double n = r.c0;
    if (r.c1 != 0) n = n + r.c1 * p.x;
    if (r.c2 != 0) n = n + r.c2 * p.x2;
    if (r.c3 != 0) n = n + r.c3 * p.x3;
    if (r.c4 != 0) n = n + r.c4 * p.x4;
    if (r.cs != 0) n = n + r.cs * p.sqrt_x;
    if (r.d1 == 0 && r.d2 == 0 && r.ds == 0) return n;
    double d = 1;
    if (r.d1 != 0) d = d + r.d1 * p.x;
    if (r.d2 != 0) d = d + r.d2 * p.x2;
    if (r.ds != 0) d = d + r.ds * p.sqrt_x;
    return n / d;
}

// --- Zenith-dependent factor Fdazt: tzb2, tzb1, tzb0, in x = T (aerosol
// optical depth at 550 nm) unless noted. ---

//                                    c0         c1        c2       c3         c4          cs        d1       d2        ds
// tzb2, elevation >= 10 deg, T <= 1.75: p1 ... p4
constexpr std::array<Regression, 4> kTzb2HighSun{{
    {-1.7064,   -3.3834,   0,        0,         -0.47597,   2.6748,   0,       0.92521,  0},
    {0.16239,   0.5601,    0,        0,         0.13857,    -0.39887, 0,       1.1706,   0},
    {-0.14892,  -0.084698, 0,        0,         0.020901,   0.19723,  0,       0.074613, 0},
    {0.11187,   0.36411,   0,        0,         0.19632,    -0.168,   0,       0.42997,  0},
}};
// tzb2, elevation >= 10 deg, T > 1.75: q1 ... q4
constexpr std::array<Regression, 4> kTzb2HighSunTurbid{{
    {0.4919,    -1.0133,   0.35268,  -0.044266, 0,          0,        0,       0,        0},
    {0.10793,   -0.054098, 0.072644, -0.015276, 0,          0,        0,       0,        0},
    {-1.4472,   0.67069,   -0.18447, 0.031889,  0,          0,        0,       0,        0},
    {0.073577,  -0.036235, 0.066935, -0.014448, 0,          0,        0,       0,        0},
}};
// tzb2, elevation < 10 deg, T > 0.6: r1 ... r3
constexpr std::array<Regression, 3> kTzb2LowSunTurbid{{
    {4.8107,    9.1856,    -2.4024,  0.29673,   0,          -10.278,  0,       0.16684,  0},
    {-0.18328,  -0.39604,  0.098351, -0.011915, 0,          0.43926,  0,       0.17865,  0},
    {-9.9946,   -14.963,   4.0066,   -0.50372,  0,          18.124,   0,       0.13084,  0},
}};
// tzb2, elevation < 10 deg, T <= 0.6: r1 ... r3
constexpr std::array<Regression, 3> kTzb2LowSun{{
    {-0.09282,  3.6079,    72.469,   -42.168,   0,          -0.81503, 34.684,  0,        -11.93},
    {-0.051779, 0.36296,   -2.8752,  0,         0,          0,        0,       52.058,   0},
    {-0.94044,  -51.232,   -120.6,   88.994,    0,          15.858,   35.032,  0,        -11.999},
}};
// tzb1, elevation >= 10 deg, T > 0.6: v1 ... v4 in x = T - 0.6
constexpr std::array<Regression, 4> kTzb1HighSunTurbid{{
    {-0.042678, 0.34131,   -0.28495, 0,         0,          0,        0,       0.14978,  0},
    {-0.059924, 0.084758,  -0.025479, 0,        0,          0,        -0.60223, 0.12697, 0},
    {0.79647,   -0.34098,  0.23205,  0,         0,          0,        -0.6048, 0.16386,  0},
    {-0.013436, 0.23576,   0.016945, 0,         0,          0,        -0.61716, 0.13362, 0},
}};
// tzb1, elevation >= 10 deg, T <= 0.6: w1 ... w4 in x = T - 0.03
constexpr std::array<Regression, 4> kTzb1HighSun{{
    {2.4,       24.478,    -3.8623,  0,         0,          -10.047,  14.505,  0,        0},
    {-0.068,    0.68664,   -0.40106, 0,         0,          -0.26178, -1.6208, 0,        0},
    {-1.2,      -15.514,   10.004,   0,         0,          8.1483,   19.234,  0,        0},
    {0.5,       -0.12601,  7.0083,   0,         0,          -3.805,   34.177,  0,        0},
}};
// tzb1, elevation < 10 deg, T > 0.1: x1 ... x3
constexpr std::array<Regression, 3> kTzb1LowSunTurbid{{
    {3.3705,    0.91411,   -1.1374,  0.27451,   -0.020812,  0,        0,       0,        0},
    {-0.014423, 5.2179,    0.10566,  -0.52195,  0.08956,    0,        51.341,  0,        0},
    {-1.28,     -10.727,   -0.84523, 1.6956,    -0.26123,   0,        6.48,    0,        0},
}};
// tzb1, elevation < 10 deg, T <= 0.1: x1 ... x3
constexpr std::array<Regression, 3> kTzb1LowSun{{
    {8.0948,    25.437,    0,        0,         0,          -31.606,  -8.1072, 0,        0},
    {0.2838,    3.3062,    0,        0,         0,          -1.3909,  11.041,  0,        0},
    {-3.6546,   -15.903,   0,        0,         0,          15.443,   -7.4089, 0,        0},
}};
// tzb0, elevation >= 10 deg, T > 0.6: y1 ... y3
constexpr std::array<Regression, 3> kTzb0HighSunTurbid{{
    {1.0303,    -0.29853,  3.0145,   -5.1787,   0.75487,    0,        48.21,   0,        -11.627},
    {0.0087736, -0.023675, 0.038433, -0.02068,  0.0025949,  0,        0.75681, 0,        -1.102},
    {-1.6395,   4.6978,    -9.2494,  5.9966,    -0.78497,   0,        37.007,  0,        -3.1734},
}};
// tzb0, elevation >= 10 deg, T <= 0.6: z1 ... z4
constexpr std::array<Regression, 4> kTzb0HighSun{{
    {0.068343,  -1.4788,   23.173,   -50.108,   42.158,     0,        14.968,  0,        -7.0445},
    {0.010684,  -0.10861,  -4.3737,  9.6237,    -8.1427,    0,        70.477,  0,        -19.077},
    {0.0055635, 0.15348,   -2.3326,  6.547,     -5.2644,    0,        26.745,  0,        -9.9257},
    {0.030341,  -1.0782,   23.098,   -49.809,   44.96,      0,        18.655,  0,        -7.7781},
}};
// tzb0, elevation < 10 deg, T > 0.6: k1 ... k3
constexpr std::array<Regression, 3> kTzb0LowSunTurbid{{
    {-0.21837,  0.42655,   -0.25804, 0.053587,  -0.0034933, 0,        -1.0045, 0,        0},
    {0.007183,  -0.011421, 0.0048386, -0.00060429, -0.000011538, 0,   -1.0044, 0,        0},
    {0.41391,   -0.94615,  0.66482,  -0.14276,  0.010187,   0,        -1.0012, 0,        0},
}};
// tzb0, elevation < 10 deg, T <= 0.6: k1 and k3 in x = T, k2 in x = T - 0.03
constexpr std::array<Regression, 3> kTzb0LowSun{{
    {-0.076486, -2.9836,   -3.6388,  5.2983,    0,          1.0036,   31.865,  0,        -11.358},
    {0.0075,    0.060214,  0.20831,  -0.40488,  0.20894,    0,        15.819,  0,        2.2681},
    {0.072803,  7.6593,    3.2585,   -11.177,   0,          -1.9115,  37.274,  0,        -12.44},
}};

// --- Rayleigh-aerosol factors of Fda00 in x = T: trb2, trb1, trb0 above
// 400 nm, tra2, tra1, tra0 up to 400 nm. ---
constexpr std::array<Regression, 6> kFda00{{
    {0.017854,  6.9189,    3.1496,   0,         0,          0,        7.1728,  -0.75729, 0},
    {-2.927,    -3.5797,   19.036,   0,         0,          0,        28.266,  1.4545,   0},
    {0.98,      4.2022,    -0.36341, 0,         0,          0,        4.1566,  -0.24198, 0},
    {1.7845,    8.5655,    -2.8046,  0,         0,          0,        1.9911,  1.0593,   0},
    {-0.25538,  5.4972,    -2.484,   0,         0,          0,        3.0475,  3.1615,   0},
    {0.79996,   5.2399,    -0.45849, 0,         0,          0,        5.6621,  0.67258,  0},
}};

// --- Ozone factor FHT1 in x = M (ozone air mass). ---
// a0, a1, b0, b1, f0, f1, ra00, ra05, ra17, slope6, high1, high2
constexpr std::array<Regression, 12> kOzone{{
    {-0.47724,  2.4591,    -1.5553,  0.36215,   0,          0,        -1.5041, 0.58992,  0},
    {0.018787,  -0.010397, -0.017601, 0.0052716, 0,         0,        -1.4903, 0.56957,  0},
    {15.376,    -4.3125,   0.83276,  -0.040636, 0,          0,        -4.6253, 2.8311,   0},
    {-0.13145,  0.035853,  -0.0076174, 0.00038038, 0,       0,        -1.9406, 0.93498,  0},
    {2.2348,    -0.44161,  0.3772,   -0.020273, 0,          0,        -0.97556, 0.28047, 0},
    {-0.012594, -0.012008, -0.015456, 0.00085387, 0,        0,        -0.96938, 0.26425, 0},
    {1.8973,    -2.8609,   1.4498,   -0.18485,  0,          0,        -0.95212, 0.24444, 0},
    {18.214,    65.305,    -8.6308,  1.1603,    0,          0,        69.727,  -0.34374, 0},
    {-0.12865,  -0.18023,  0.084979, -0.0068614, 0,         0,        -0.18029, 0.020348, 0},
    {0.092338,  1.1519,    -2.3328,  1.1325,    0,          0,        -1.4379, 0.7014,   0},
    {1.4282,    -0.61201,  0.10302,  -0.0055147, 0,         0,        -0.6277, 0.12961,  0},
    {1.7389,    -3.3761,   2.1498,   -0.40236,  0,          0,        -0.71275, 0.16324, 0},
}};
// s15 slope and offset, s16 slope and offset, s10 slope and offset
constexpr std::array<Regression, 6> kOzoneSegments{{
    {3.3372,    -2.4508,   0,        0,         0,          0,        -0.035041, 0,       0},
    {-62.912,   49.558,    0,        0,         0,          0,        -0.027447, 0,       0},
    {-0.23641,  0.020167,  -0.004264, 0,        0,          0,        -1.3537, 0.59902,  0},
    {30.875,    -4.5802,   0.50428,  0,         0,          0,        -2.5567, 1.8116,   0},
    {-0.066605, 0.21397,   -0.10567, 0,         0,          0,        -1.2116, 0.37579,  0},
    {2.5689,    -4.824,    2.07,     0,         0,          0,        -1.1905, 0.3643,   0},
}};
// ra0 and ra1 for M <= 3.2, then for M > 3.2; low slope and offset (x <= 0.1)
constexpr std::array<Regression, 6> kOzoneLow{{
    {1.4738,    -0.90914,  0.14322,  0,         0,          0,        -0.30469, 0.027331, 0},
    {-0.20733,  0.19451,   -0.029374, 0,        0,          0,        -0.51985, 0.081935, 0},
    {-8.1831,   3.2169,    -0.18812, 0,         0,          0,        0.32473, 0,        0},
    {2.1533,    -0.57263,  0.03416,  0,         0,          0,        0.0027812, 0,      0},
    {1.9286,    -2.0616,   0.24389,  0,         0,          0,        0.2096,  0.030102, 0},
    {1.0122,    -0.18077,  0.43678,  0,         0,          0,        -0.15562, 0.47075, 0},
}};

}  // namespace atmosphere::multiple_scattering_tables
