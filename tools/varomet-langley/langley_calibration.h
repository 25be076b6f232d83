// Langley calibration of every half-day: the objective regression of each
// channel's log ratio (langley_point.h) against air mass, and the
// calibration factor of its intercept.
//
// - Aerosol channels: ln(I / I_known) = -ln F - tau_a * m_aerosol.
// - Ozone channel (ozone kept in the fitted optical depth):
//   ln(I / I_known) = -ln F - tau_a * m_aerosol - tau_O3 * m_O3. The two air
//   masses differ by several percent at low sun, so the regression runs
//   against their mix m_eff = (tau_a * m_aerosol + tau_O3 * m_O3) /
//   (tau_a + tau_O3), with tau_a interpolated (Angstrom law) from the
//   half-day's slopes of the two neighbouring aerosol channels and tau_O3
//   the climatological column's band optical depth. Refused when a
//   neighbour was refused.
// - Water-vapour channel, after the modified Langley method (Reagan et al.
//   1986, Bruegge et al. 1992): the band-averaged water transmittance does
//   not follow Beer's law, so after removing the aerosol part (tau_a
//   extrapolated with the Angstrom law from the two longest aerosol
//   channels) ln(I / I_known) + tau_a * m_aerosol = -ln F - c * x is
//   regressed against x, the model's own slant water depth of the half-day's
//   column along each row's path, scaled to equal the water air mass at the
//   half-day's middle row (the published method's m^b is the power-law
//   approximation of this; its exponent changes with the column, and taken
//   at a fixed 1 cm it biased the factor by +2 % at 4 cm of water). The
//   first pass takes the column at kWaterGridCm[kReferenceWater].
//
// - Water in the other channels' bands (the 880 nm window reaches 910 nm):
//   the model's water depth for the half-day's column is added to their
//   known atmosphere. The column is the one whose modelled depth in the
//   water-vapour channel matches that channel's fitted one; the regressions
//   run again with it (kWaterPasses in all).
//
// In every case F = exp(-intercept) and its standard uncertainty is
// F * sigma(intercept).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "langley_point.h"
#include "objective_fit.h"

namespace langley {

struct ChannelLangley {
    std::size_t channel = 0;
    double wavelength = 0;     // nm
    std::string abscissa;      // what x is: "air mass", "ozone-weighted air mass", "water-path air mass (0.30 cm)"
    std::vector<double> x, y;  // the regression's points (y: ln ratio, aerosol-corrected for water)
    std::vector<bool> kept;    // per point: kept by the objective rejection
    std::size_t used = 0;      // points of the final regression
    double slope = 0;
    double intercept = 0;
    double factor = 0;         // calibration factor of the intercept
    double uncertainty = 0;    // its standard uncertainty
    double curvature = 0;      // quadratic coefficient of y in x over the kept points (aerosol_course.h)
    double curvatureSigma = 0; // its standard error
    bool accepted = false;
    std::string reason;        // why not, when not accepted
};

struct HalfDay {
    std::int64_t year = 0, month = 0, day = 0;  // site date
    bool morning = false;
    double waterColumn = 0;                     // cm, found by the water-vapour channel (0: none)
    std::vector<ChannelLangley> channels;       // channel order
};

// The half-day's regressions; points all of one date and half.
HalfDay CalibrateHalfDay(const std::vector<LangleyPoint>& points, const ChannelRoles& roles,
                         const ObjectiveCriteria& criteria);

// Every half-day of points (any order), in time order.
std::vector<HalfDay> CalibrateHalfDays(std::vector<LangleyPoint> points, const ChannelRoles& roles,
                                       const ObjectiveCriteria& criteria);

}  // namespace langley
