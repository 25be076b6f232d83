// The quality flags of a row of the daily products: one bit per test, a row
// is "screened" (good) when no bit is set. Rows are never dropped; the bits
// say why a row should not be used.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace screening {

enum QualityBit : std::uint32_t {
    kNoSpectrum = 1u << 0,           // quillon produced no spectrum (sun down, a current below threshold)
    kRejectedByClearness = 1u << 1,  // quillon's own clearness screen set the retrievals to -1
    kAirMassLimit = 1u << 2,         // air mass above the limit
    kTripletUnstable = 1u << 3,      // AOD varies too much within three consecutive rows
    kNotSmooth = 1u << 4,            // AOD leaves the smooth course of its neighbours
    kSpectrallyFlat = 1u << 5,       // a wavelength-independent extinction rides on the aerosol
    kOutsideThreeSigma = 1u << 6,    // AOD(500) or Angstrom exponent beyond the day's mean +- 3 sigma
    kTooFewPoints = 1u << 7,         // too few screened rows left in the day
    kAerosolNotPositive = 1u << 8,   // retrievals kept, but AOD not positive: no Angstrom exponent
    kAngstromImplausible = 1u << 9,  // Angstrom exponent outside the range of clear-sky aerosol
    kFlatIncrement = 1u << 10,       // AOD rose flatly against the clear sky hours away: grey layer or coarse aerosol
    kLowSun = 1u << 11,              // global instrument: solar elevation below kMinGlobalElevationDeg
};

struct FlagMeaning {
    QualityBit bit;
    std::string_view name;  // a CF flag_meanings word
};

// In bit order; the NetCDF flag_masks/flag_meanings and the documentation follow it.
inline constexpr std::array<FlagMeaning, 12> kFlagMeanings{{
    {kNoSpectrum, "no_spectrum"},
    {kRejectedByClearness, "retrievals_rejected_by_clearness_screen"},
    {kAirMassLimit, "air_mass_above_limit"},
    {kTripletUnstable, "triplet_unstable"},
    {kNotSmooth, "aod_not_smooth"},
    {kSpectrallyFlat, "spectrally_flat_extinction"},
    {kOutsideThreeSigma, "outside_three_sigma"},
    {kTooFewPoints, "too_few_points_in_day"},
    {kAerosolNotPositive, "aod_not_positive"},
    {kAngstromImplausible, "angstrom_exponent_implausible"},
    {kFlatIncrement, "flat_aod_increment"},
    {kLowSun, "low_sun"},
}};

}  // namespace screening
