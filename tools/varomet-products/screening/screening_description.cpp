/*
 * Turns the flag table and the screening limits into the values and words that describe them to a
 * reader of the products. The masks and the names both come from one walk over kFlagMeanings, so
 * the nth mask belongs to the nth name. The prose about the tests is filled with the constants
 * themselves, so a changed limit shows up in it, while a changed rule needs its sentence rewritten
 * by hand. Nothing here keeps state, and the functions can be called in any order.
 */
#include "screening/screening_description.h"

#include <fmt/format.h>

#include "screening/cloud_screening.h"
#include "screening/coarse_arrival.h"
#include "screening/quality_flags.h"

namespace screening {

std::vector<int> FlagMasks() {
    std::vector<int> masks;
    // The table decides what is listed: a bit added to QualityBit alone appears in neither the
    // masks nor the names. The values run from 1 to 2048 (1u << 11) and so fit a signed int; bit
    // 31 would not.
    for (const auto& m : kFlagMeanings) masks.push_back(static_cast<int>(m.bit));
    return masks;
}

std::string FlagMeanings() {
    std::string text;
    // The space goes before each name except the first, so the text neither starts nor ends with
    // one. Names must hold no space themselves: a reader splits here, and an extra word would
    // shift each later name against its mask.
    for (const auto& f : kFlagMeanings) text += (text.empty() ? "" : " ") + std::string(f.name);
    return text;
}

std::string ScreeningComment(bool direct) {
    // The flag names in both texts are typed out, not taken from kFlagMeanings, so renaming one
    // there means changing it here too.
    if (!direct)
        return fmt::format(
            "The global instrument retrieves no aerosol optical depth, so the aerosol cloud-screening tests do not "
            "apply: only no_spectrum and low_sun (solar elevation below {} degrees, where the global irradiance "
            "comes from the model's low-sun branch and its step at 1 degree) are set. 0 = screened.",
            kMinGlobalElevationDeg);
    // The arguments fill the braces strictly in order, and a limit quoted twice is passed twice,
    // as kRunRows is. Swapping two numbers still compiles and puts a wrong limit in the text, so
    // edit a sentence and its arguments together. Divisions turn seconds into the unit named in
    // the text: kEpisodeJoinSeconds, 15 * 60, reads as 15 min. The factor 1.2533 is plain text,
    // repeated from the run limit in flatRows, and must change with it.
    return fmt::format(
        "Cloud screening after Smirnov et al. (2000, Remote Sens. Environ. 73) and Giles et al. (2019, Atmos. Meas. "
        "Tech. 12) on one-minute rows: AOD positive; air mass <= {}; triplet of consecutive rows (<= {} s apart) with "
        "AOD range < max({}, {} AOD, {} times the day's one-row AOD noise) at every wavelength; Angstrom exponent within [{}, {}] widened by {} times "
        "the day's one-row exponent noise (median second difference); diurnal stability exemption when the day's AOD(500) "
        "standard deviation < {}; spectrally flat slant offset c m (AOD 412-1024 nm fitted as beta lambda^-alpha_b + "
        "c, alpha_b the upper envelope of the clear rows' Angstrom exponent within +-{} h, or from the {} clear rows "
        "on each side of a cloud episode) <= max({}, {} times the day's one-row c m noise) and its median over {} rows "
        "<= max({}, {} times 1.2533 noise / sqrt({})) or the row's own c m <= {} of that, each raised to {} times the "
        "change of c m when alpha_b moves by {}, unless one Angstrom law fits with less than {} of the residual; "
        "a flagged run grows over the rows beside it whose run passes those limits against the upper envelope of the "
        "clear rows within {} h before and after it, unless one Angstrom law fits most of the run better; "
        "flat_aod_increment: over the {} rows around a row the AOD rose against the clear rows {}-{} h before or "
        "after it (at least {}) by a mean times air mass above the run limit, 412 minus 1024 nm below {} and "
        "above -{} of that mean, unless one Angstrom law fits most of them better or fits better the mean spectrum of the rows around it "
        "whose c m noise (that of a row / sqrt(rows)) is {} (at least the {} rows); an episode of such rows "
        "(joined over {} min, lasting at least {} min) is released as coarse aerosol when its mean AOD increment against the clear rows "
        "as above ({}-{} h before it, or after it) has an Angstrom exponent >= {} and its AOD(500) increment (running median "
        "of {} rows) changes by at most {} of its largest value over any {} min; a row that only "
        "the triplet test flagged is released when its own c m <= {} of the row limit and one of its triplets has "
        "that range at 412-1024 nm, or without the rows flagged spectrally_flat_extinction, flat_aod_increment or "
        "angstrom_exponent_implausible; AOD(500) within {} per minute of its neighbours' line (at least {} times 1.2247 the day's one-row AOD(500) noise); AOD(500) and Angstrom exponent within mean +- {} sigma; at least {} "
        "screened rows per day. 0 = screened.",
        kMaxAirMass, kMaxTripletGapSeconds, kTripletAbsolute, kTripletRelative, kTripletNoiseSigmas,
        kMinPlausibleAngstrom,
        kMaxPlausibleAngstrom, kPlausibleNoiseSigmas, kDiurnalStableSd, kBaselineHalfWindowSeconds / 3600,
        kMinBaselineRows, kMaxSlantFlatOffset, kFlatNoiseSigmas, kRunRows, kMaxSlantFlatOffset, kFlatNoiseSigmas,
        kRunRows, kRunOwnShare, kBaselineUncertaintyFactor, kBaselineExponentUncertainty, kPowerLawPreference,
        kEpisodeReferenceSeconds / 3600, kRunRows, kIncrementGapSeconds / 3600, kIncrementReferenceSeconds / 3600,
        kIncrementReferenceRows, kIncrementFlatness, kIncrementMaxRise, kIncrementMeanSlantNoise, kRunRows,
        kEpisodeJoinSeconds / 60, kMinArrivalSeconds / 60, kIncrementGapSeconds / 3600, kIncrementReferenceSeconds / 3600, kMinCoarseExponent, kArrivalSmoothRows,
        kMaxArrivalStep, kArrivalStepSeconds / 60, kTripletReleaseShare,
        kMaxAodChangePerMinute, kSmoothnessNoiseSigmas, kSigmaLimit, kMinPointsPerDay);
}

}  // namespace screening
