// Cloud screening of one day of a direct instrument's aerosol retrievals,
// adapted from the aerosol network's published screening (Smirnov et al.
// 2000, Remote Sens. Environ. 73, 337-349; revised in Giles et al. 2019,
// Atmos. Meas. Tech. 12, 169-209) to one-minute rows, with a spectral test
// for thin smooth cloud that the temporal tests let through.
//
// Pure functions over the day's series: nothing is read or written here.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "outputs/column_catalogue.h"
#include "screening/aerosol_fits.h"
#include "screening/quality_flags.h"

namespace screening {

// The six summary wavelengths (nm) of the direct instrument's AOD columns.
inline constexpr const std::array<double, 6>& kAodWavelengths = outputs::kSummaryAodWavelengthsNm;
inline constexpr std::size_t kAod500 = 2;

// What the screening needs of one row. NaN stands for a missing value.
struct ScreeningRow {
    double utcSeconds = 0;
    double airMass = 0;
    std::array<double, 6> aod{};  // at kAodWavelengths
    double angstrom = 0;          // least squares over 412-862 nm
    bool hasSpectrum = false;
    bool rejectedByClearness = false;  // quillon's clearness screen: the retrievals are -1
    double elevationDeg = NAN;         // solar elevation of the row, degrees (the summary's column)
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

// Triplet release (ours; the published limits above are kept): at 0.3 %
// current noise the 368 nm channel's one-row AOD noise (about 0.01) alone
// breaks triplets far from any cloud, and a clear row between two clouds has
// a cloudy row in every triplet. A row that only the triplet test flagged is
// released when its own slant flat offset c m against the clear baseline is
// at most half the day's row limit (a cloud of T < 0.98 adds 0.0202) and one
// of its triplets is stable at 412-1024 nm (grey cloud changes every
// wavelength alike, so an instability at 368 nm alone is noise) or is stable
// without the rows the spectral, flat-increment or plausibility test found
// cloudy. Measured on the validation set: the clear rows of broken cumulus
// at 0.3 % noise flagged 0.6-1.5 % instead of 2.7-3.6 %, every row with
// T < 0.98 still flagged.
inline constexpr double kTripletReleaseShare = 0.5;
inline constexpr std::size_t kTripletReleaseFirstWavelength = 1;  // 412 nm

// Noise scaling of the two temporal tests (ours): the published limits above
// assume the network's instruments. On a noisier one they break on noise
// alone (at 0.5 % current noise 1-4 % of the rows of cloud-free days fail a
// triplet, 1-2 % the smoothness test), so each limit is at least this many
// times the day's own noise of what it compares, estimated from the data
// (the one-row noise of AOD at each wavelength from the second differences
// of rows a minute apart, as for the spectral test): a triplet's range at
// one wavelength (three values: a range of 4.5 sigma is exceeded about once
// in 200 triplets) and a row's departure from its neighbours' line (sigma
// sqrt(1.5) for equal spacing). Below about 0.3 % noise the published limits
// stay the larger ones.
inline constexpr double kTripletNoiseSigmas = 4.5;
inline constexpr double kSmoothnessNoiseSigmas = 4.5;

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
// so thin cloud adds nearly the same optical depth c at every wavelength,
// which raises AOD and lowers the Angstrom exponent. Each row's AOD at 412,
// 500, 675, 862 and 1024 nm is fitted as beta (lambda/1000 nm)^-alpha_b + c
// with the clear baseline exponent alpha_b. A cloud of transmittance T adds
// -ln(T) / m to the AOD at air mass m, so the test compares the slant offset
// c m with 0.012: 0.6 of the 0.0202 of T = 0.98 (the goal), and about 7
// standard deviations of the slant offset of clear simulated rows at 0.1 %
// current noise.
//
// The baseline: the upper envelope of the Angstrom exponents of the anchors
// (rows that passed the triplet test and that no pass found flat), a line in
// time through those within +- 1 h, refitted twice without the points more
// than 0.05 (about 1.5 standard deviations of clear one-minute exponents)
// below it; cloud only lowers the exponent, so the line follows the clear
// exponent and a changing aerosol. Where fewer than 5 anchors lie on either
// side of a row within the hour, the row is inside a cloud episode and its
// baseline comes from the 10 nearest anchors before and the 10 after it (the
// clear sky around the episode), or from the one side the day has. The test
// runs in passes (at most 8): the rows a pass finds flat leave the anchors of
// the next, so a long veil loses its anchors from its edges inward.
//
// Limits that follow the data: a noisier instrument raises the row limit to
// 6 times the day's own noise of c m (estimated from the second differences of
// rows a minute apart, in which a steadily changing cloud cancels); a row is
// also flagged when the mean c m of the 11 rows centred on it (a minute apart)
// exceeds max(0.012, 6 noise / sqrt 11) and its own c m half that limit,
// which finds a long thin veil in a noisy day without spilling a cloud's edge
// onto the clear row beside it. Over an aerosol that is itself nearly flat (coarse dust, a low
// exponent) a small error of alpha_b turns into a large c: each row's limit is
// at least twice the change of its c m when alpha_b moves by 0.05 (the
// envelope's tolerance), so the test does not take a dust event for cloud; a
// thin cloud over heavy coarse aerosol cannot be told from it.
inline constexpr std::array<std::size_t, 5> kSpectralTestAods{1, 2, 3, 4, 5};  // 412, 500, 675, 862, 1024 nm
inline constexpr double kMaxSlantFlatOffset = 0.012;
inline constexpr double kFlatNoiseSigmas = 6;
inline constexpr std::size_t kRunRows = 11;
inline constexpr double kBaselineHalfWindowSeconds = 3600;
inline constexpr double kBaselineLowResidual = 0.05;
inline constexpr int kBaselineRefits = 2;
inline constexpr std::size_t kMinBaselineRows = 10;
inline constexpr std::size_t kMinBaselineSideRows = 5;
inline constexpr int kBaselinePasses = 8;
inline constexpr double kRunOwnShare = 0.5;
// Episode growth (ours): after the passes, each run of flat rows grows over
// the rows beside it that pass the run rule against the clear sky around the
// episode, the upper envelope of the anchors within 3 h before and after it
// (a grey layer that comes and goes slowly keeps its edges' exponent low,
// which the one-hour baseline follows; 3 h reaches the clear sky before a
// layer that thickens over three hours).
inline constexpr double kEpisodeReferenceSeconds = 3 * 3600;

// Grey increment (ours): a grey layer that comes in below the limits and
// stays until sunset (or is there from sunrise and clears) has no flagged
// core to grow from. Against the clear sky 1 to 9 h before (or after) a row,
// its AOD rose by nearly the same amount at every wavelength: the median
// increments of the 11 rows around it at 412 and 1024 nm differ by less than
// 0.15 of their mean (a fine aerosol's increment is steep; a flat one differs
// by its noise only), their mean times the air mass is above the run limit,
// and one Angstrom law does not fit much better, neither most of those rows
// nor the mean AOD spectrum of a window around the row (coarse dust: its
// increment is nearly flat too, its spectrum one law). The clear sky needs at
// least 30 anchors (half an hour). At 0.3 % current noise one row's
// residuals are noise, so the single-law check also runs on the mean
// spectrum of a window long enough that its noise of c m, sigma / sqrt(N), is
// at most 0.0008: the RMS residual that one Angstrom law leaves on a fine
// aerosol of AOD(500) 0.1 and exponent 1.4 under a grey layer of optical
// depth 0.01 (T 0.99 at air mass 1), the bend the check has to see. A
// slowly drifting layer keeps that bend over the window (a mean of fine
// aerosol plus offsets is fine aerosol plus their mean offset); a window is
// at least the 11 rows of the run (quiet days: sigma 0.0017-0.0026 at 0.1 %
// noise), at 0.3 % noise (sigma 0.0046-0.0077) 33-93 rows. Measured on the
// validation set at 0.3 % noise: the ratio of the two residuals on that mean
// is at most 0.19 over the dust day's flat-increment candidates and at least
// 0.34 on the haze that stays until sunset (the limit is 0.25); without the
// mean, 16-17 % of the dust day's clear rows were flagged. This replaces a
// fixed gate (the rule ran only while sigma <= 0.0035), under which a grey
// layer was not found at 0.3 % noise.
inline constexpr double kIncrementGapSeconds = 3600;
inline constexpr double kIncrementReferenceSeconds = 9 * 3600;
inline constexpr std::size_t kIncrementReferenceRows = 30;
inline constexpr double kIncrementFlatness = 0.15;
// An increment that rises toward the infrared (1024 nm above 412 nm) by up
// to this share of its mean still counts as flat: no aerosol arriving does
// that, and the retrieval's extrapolation to 412 nm reads a grey layer over a
// fine-coarse mix 0.15-0.17 low at air mass 3.9-4.5 (measured on the
// simulated haze over mixed aerosol at 0.3 % noise), where the symmetric
// limit let the layer's last hour go. A cloud of exponent -0.3 rises by
// about 0.27.
inline constexpr double kIncrementMaxRise = 0.5;
inline constexpr double kIncrementMeanSlantNoise = 0.0008;
inline constexpr double kBaselineExponentUncertainty = 0.1;
inline constexpr double kBaselineUncertaintyFactor = 2;

// Departure from a power law (ours, after the spectral curvature that O'Neill
// et al. 2003, J. Geophys. Res. 108(D17), 4559, use to separate fine and
// coarse modes): a fine aerosol plus a flat offset bends ln AOD against
// ln lambda; an aerosol whose exponent itself changed (dust arriving, smoke)
// stays one straight Angstrom law. A row the spectral test finds flat is
// kept when one Angstrom law over the same wavelengths leaves an RMS residual
// below half that of the fine-plus-offset fit.
inline constexpr double kPowerLawPreference = 0.25;

// Plausibility of the Angstrom exponent (412-862 nm): clear-sky aerosol spans
// about 0 (desert dust) to 2.5 (fresh smoke) (Eck et al. 1999, J. Geophys.
// Res. 104, 31333-31349; Holben et al. 2001, J. Geophys. Res. 106,
// 12067-12097). A row outside [-0.1, 2.5], widened by 3 times the day's own
// one-row noise of the exponent (the same second-difference estimate), is not
// clear aerosol: a cloud whose transmittance rises with wavelength, or a
// retrieval gone wrong.
inline constexpr double kMinPlausibleAngstrom = -0.1;
inline constexpr double kMaxPlausibleAngstrom = 2.5;
inline constexpr double kPlausibleNoiseSigmas = 3;

// The limits a day's screening applied (they follow the day's noise).
struct ScreeningLimits {
    double slantNoise = 0;   // one-row noise of the slant flat offset c m
    double slantLimit = kMaxSlantFlatOffset;  // a row's limit on c m (before the baseline-uncertainty term)
    double runLimit = kMaxSlantFlatOffset;    // the limit on the mean c m of kRunRows rows
    double angstromLow = kMinPlausibleAngstrom;
    double angstromHigh = kMaxPlausibleAngstrom;
    std::array<double, 6> aodNoise{};  // one-row noise of AOD at kAodWavelengths
};

// --- Tests ------------------------------------------------------------------

// The flags of each row of a direct instrument's day, rows in time order;
// the limits applied go to *applied when given.
std::vector<std::uint32_t> ScreenDirectDay(const std::vector<ScreeningRow>& rows,
                                           ScreeningLimits* applied = nullptr);

// Global rows below this solar elevation (degrees) carry kLowSun. Near the
// horizon quillon's global irradiance comes from the model's low-sun branch:
// below 1 degree the horizontal extraterrestrial irradiance is divided by
// the Rayleigh air mass instead of multiplied by sin(elevation), a step that
// gives about 90 W/m2 at 0.06 degrees. That behaviour stays (it is the
// processing's own); the flag keeps such rows, and the first degrees above
// the step, where a horizontal diffuser's cosine error is also largest, out
// of the screened series. The direct instrument's low-sun rows are flagged
// by the air-mass limit already (air mass 5 is near 11 degrees).
inline constexpr double kMinGlobalElevationDeg = 5;

// The global instrument retrieves no aerosol optical depth, so none of the
// aerosol tests applies: its rows carry kNoSpectrum and kLowSun (a missing
// elevation counts as low).
std::vector<std::uint32_t> ScreenGlobalDay(const std::vector<ScreeningRow>& rows);

}  // namespace screening
