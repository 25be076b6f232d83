// Cloud screening of one day of a direct instrument's aerosol retrievals,
// adapted from the aerosol network's published screening (Smirnov et al.
// 2000, Remote Sens. Environ. 73, 337-349; revised in Giles et al. 2019,
// Atmos. Meas. Tech. 12, 169-209) to one-minute rows, with a spectral test
// for thin smooth cloud that the temporal tests let through.
//
// Pure functions over the day's series: nothing is read or written here.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "quality_flags.h"

namespace products {

// The six summary wavelengths (nm) of the direct instrument's AOD columns.
inline constexpr std::array<double, 6> kAodWavelengths{368, 412, 500, 675, 862, 1024};
inline constexpr std::size_t kAod500 = 2;

// What the screening needs of one row. NaN stands for a missing value.
struct ScreeningRow {
    double utcSeconds = 0;
    double airMass = 0;
    std::array<double, 6> aod{};  // at kAodWavelengths
    double angstrom = 0;          // least squares over 412-862 nm
    bool hasSpectrum = false;
    bool rejectedByClearness = false;  // quillon's clearness screen: the retrievals are -1
};

// --- Thresholds -------------------------------------------------------------

// Smirnov et al. (2000), data quality: measurements at air mass above 5 are
// left out (low sun, more cloud in the path, Langley sequences).
inline constexpr double kMaxAirMass = 5;

// Smirnov et al. (2000), triplet stability: the AOD of a triplet (three
// measurements 30 s apart) varies by less than max(0.02, 0.03 AOD) at every
// wavelength. One-minute rows give a triplet of three consecutive rows over
// 2 minutes; the published limits are kept (a triplet twice as long sees
// somewhat more aerosol change, which at 0.02 is still far above it). Rows
// more than 90 s apart do not form a triplet.
inline constexpr double kTripletAbsolute = 0.02;
inline constexpr double kTripletRelative = 0.03;
inline constexpr double kMaxTripletGapSeconds = 90;

// Smirnov et al. (2000), diurnal stability: when the standard deviation of
// AOD(500) over the day's remaining rows is below 0.015, the day counts as
// stable and the smoothness and 3-sigma tests are not applied.
inline constexpr double kDiurnalStableSd = 0.015;

// Smirnov et al. (2000), smoothness: AOD(500) may change by at most 0.01 per
// minute; the published test removes, one by one, the point with the largest
// second derivative until the day's series is smooth. With one-minute rows we
// apply it directly: a row whose AOD(500) departs from the line through its
// remaining neighbours by more than 0.01 per minute of their spacing is
// removed, the largest departure first.
inline constexpr double kMaxAodChangePerMinute = 0.01;

// Smirnov et al. (2000): AOD(500) and the Angstrom exponent within the day's
// mean +- 3 standard deviations. On a very steady day the standard deviation
// shrinks toward the rounding of the retrievals and any row would become an
// outlier, so it is taken as at least 0.003 for AOD (3 sigma then stays
// below the network's AOD uncertainty of 0.01) and 0.01 for the exponent
// (ours, not published).
inline constexpr double kSigmaLimit = 3;
inline constexpr double kMinSigmaAod = 0.003;
inline constexpr double kMinSigmaAngstrom = 0.01;

// Smirnov et al. (2000) drop a day with fewer than 3 measurements left, at
// their sampling of about four an hour. At one row a minute, 3 rows are only
// 3 minutes of sky; we ask for 10 (10 minutes, about three of their
// triplets' worth of time), so that a day's statistics rest on more than a
// brief gap in the cloud.
inline constexpr std::size_t kMinPointsPerDay = 10;

// Spectral test (ours): cloud extinction is nearly wavelength independent,
// so thin cloud adds the same optical depth c at every wavelength, which
// raises AOD and lowers the Angstrom exponent. Each row's AOD at 412, 500,
// 675 and 862 nm is fitted as beta (lambda/1000 nm)^-alpha_b + c with the
// clear baseline exponent alpha_b: a straight line in time through the
// Angstrom exponents of the rows that passed the triplet test within +- 1 h,
// refitted twice without the points more than 0.05 (about 1.5 standard
// deviations of clear one-minute exponents) below it. Cloud only lowers the
// exponent, so the line settles on the clear upper envelope while up to
// about half of the window is thin cloud, and it follows a changing aerosol.
// With fewer than 10 such rows the day's upper quartile stands in. The test
// runs twice: the rows the first pass finds flat leave the baseline of the
// second, so that a long thin cloud does not tilt the line. A cloud
// of transmittance T adds -ln(T) / m to the AOD at air mass m, so the test
// compares the slant offset c m with 0.012: 0.6 of the 0.0202 of T = 0.98
// (the goal), and about 7 standard deviations of the slant offset of clear
// simulated rows (0.0015 with 0.1 % current noise; the validation script
// reports the figures). A noisier instrument raises the limit to 6 times the
// day's own noise of c m (estimated from the second differences of rows a
// minute apart, in which a steadily changing cloud cancels), so that noise is
// not taken for cloud; thin cloud below that noise cannot be told from it. The test runs before the smoothness test, so
// that the thin cloud it finds does not bend the smooth course of the clear rows.
inline constexpr std::array<std::size_t, 4> kSpectralTestAods{1, 2, 3, 4};  // 412, 500, 675, 862 nm
inline constexpr double kMaxSlantFlatOffset = 0.012;
inline constexpr double kFlatNoiseSigmas = 6;
inline constexpr double kBaselineHalfWindowSeconds = 3600;
inline constexpr double kBaselineLowResidual = 0.05;
inline constexpr int kBaselineRefits = 2;
inline constexpr std::size_t kMinBaselineRows = 10;

// --- Tests ------------------------------------------------------------------

// Least-squares fit of aod = beta (lambda/1000)^-alpha + c at the given
// wavelengths (nm) for a fixed alpha: the offset c (NaN when the fit is
// singular or a value is missing).
double FlatOffset(const std::vector<double>& wavelengths, const std::vector<double>& aod, double alpha);

// The flags of each row of a direct instrument's day, rows in time order.
std::vector<std::uint32_t> ScreenDirectDay(const std::vector<ScreeningRow>& rows);

// The global instrument retrieves no aerosol optical depth, so none of the
// aerosol tests applies: its rows carry only kNoSpectrum.
std::vector<std::uint32_t> ScreenGlobalDay(const std::vector<ScreeningRow>& rows);

}  // namespace products
