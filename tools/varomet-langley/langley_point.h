// One raw row of a direct instrument as a point of the Langley plots.
//
// The instrument's current in channel k is
//   I_k = area * sum over the band of Am0(R) * T_known * T_rest * s_k(temperature) / F_k,
// with F_k the calibration factor, Am0(R) the extraterrestrial spectrum at the
// row's Earth-Sun distance, s_k the filter times detector responsivity with
// the model's temperature law, T_known the transmittances the model knows
// (Rayleigh, mixed and trace gases at the row's pressure and temperature,
// ozone at the monthly climatology) and T_rest the aerosol (and, in the
// 940 nm channel, water-vapour) transmittance. Dividing the measured current
// by the model's band sum with T_rest = 1 and F_k = 1 leaves
//   ln(I_k / I_known,k) = -ln F_k - tau_rest * m,
// a straight line in air mass whose intercept at m = 0 is -ln F_k. So the
// ratio already carries the Earth-Sun distance and the detector temperature
// exactly as the processing applies them, and the intercept is the factor
// that makes the model's top-of-atmosphere current equal to the measured one.
// In the ozone channel the ozone stays in T_rest (it is fitted with the
// aerosol); the water-vapour channel is left to the modified Langley method
// (langley_calibration.h).
#pragma once

#include <cstddef>
#include <optional>
#include <variant>
#include <vector>

#include "forward_model/row_context.h"
#include "records/date_time.h"
#include "records/error.h"
#include "records/records.h"

namespace langley {

// Air-mass range of the rows that enter a Langley regression (aerosol air
// mass); 2 to 6 as in Harrison and Michalsky (1994).
struct AirMassRange {
    double low = 2;
    double high = 6;
};

// Water columns (cm) at which the model's water band law is sampled in
// every channel. The water-vapour channel's regression and the weak water
// absorption in the other channels' bands (850-910 nm of the 880 nm window)
// interpolate them as a power law for the half-day's column
// (langley_calibration.h); the first pass takes the column
// kWaterGridCm[kReferenceWater]. They span the model's retrieval range of 0
// to 6 cm, at most a factor 1.5 apart above 0.3 cm: with 0.1, 0.3, 1, 3 and
// 6 cm the interpolation alone biased the 880 nm factor by -0.15 % and the
// 940 nm factor by -2 % at 4 cm.
inline constexpr double kWaterGridCm[] = {0.1, 0.2, 0.3, 0.5, 0.75, 1, 1.5, 2, 2.5, 3, 3.5, 4, 5, 6};
inline constexpr std::size_t kReferenceWater = 5;  // kWaterGridCm[5] = 1 cm

// Positions in the instrument's channel list.
struct ChannelRoles {
    std::vector<double> wavelengths;  // nm, channel order
    std::size_t ozone = 0;            // the 610 nm channel
    std::size_t water = 0;            // the 940 (or 950) nm channel
    std::size_t ozoneBelow = 0;       // the aerosol channels either side of the ozone channel
    std::size_t ozoneAbove = 0;
    std::vector<std::size_t> aerosol;  // the other channels, ascending wavelength
};

// The channel classification of the processing for the context's direct instrument.
std::variant<ChannelRoles, records::Error> ChannelRolesOf(const forward_model::RowContext& context);

struct LangleyPoint {
    records::DateTime timestamp;  // site wall-clock time
    bool morning = false;           // sun east of the meridian
    double aerosolAirmass = 0;      // the processing's air masses of the row
    double ozoneAirmass = 0;
    double waterAirmass = 0;
    // Per channel: ln(measured current / model current of the known
    // atmosphere at factor 1); the ozone channel without ozone in the model.
    std::vector<double> logRatio;
    // Vertical optical depth of the climatological ozone column in the ozone
    // channel, as the band sum sees it: -ln(I_with_ozone / I_without) / m_O3.
    double ozoneDepth = 0;
    // Per channel and column of kWaterGridCm: the slant optical depth of
    // that water column as the channel's band sum sees it,
    // -ln(I_known_with_water / I_known).
    std::vector<std::vector<double>> waterDepth;
};

// The point of one raw row (as read), or none when the row gives no
// spectrum in quillon (implausible, sun below the horizon, a current below
// the threshold) or its aerosol air mass lies outside range. A calibration
// or table the model cannot use is an error.
std::variant<std::optional<LangleyPoint>, records::Error> LangleyPointOf(const records::RawData& raw,
                                                                           const forward_model::RowContext& context,
                                                                           const AirMassRange& range);

}  // namespace langley
