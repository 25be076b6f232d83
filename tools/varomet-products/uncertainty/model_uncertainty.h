// The forward model's own error, as the budget takes it: what the processing
// cannot know from the instrument's data because the model itself (its
// reference tables, its band and aerosol laws) differs from the real
// atmosphere. Measured by comparing the model with a published reference
// spectrum for the reference's documented atmosphere; the numbers and their
// source are kept here alone.
//
// Source: the forward model with the demonstration atmParam.data
// (atmparam-build, with its mended O2 and water band edges) against the ASTM G173-03 direct normal spectrum (SMARTS
// 2.9.2; sea level, air mass 1.5, rural aerosol AOD(500) 0.084, 1.4164 cm of
// water, 343.8 DU of ozone), band-integrated for the direct instrument SN120
// (tests/varomet-products/uncertainty/model_reference_test.cpp prints the
// comparison and fails when these terms no longer cover it at 2 sigma). A
// station's own atmParam.data differs; the terms then state the size of a
// model error, not its sign.
#pragma once

#include <array>

namespace uncertainty {

// The air mass of the reference (zenith 48.236 deg).
inline constexpr double kModelReferenceAirMass = 1.5;

// Per channel (nominal wavelength, nm): the standard uncertainty of the
// channel's optical depth the model's error amounts to. A relative current
// difference dI/I at air mass m is an optical-depth difference -ln(1 +
// dI/I) / m; the standard uncertainty is taken as that measured difference's
// size (one comparison gives a size, not a spread), so that 2 sigma holds it
// with room for the other references' atmospheres.
struct ChannelModelTerm {
    double nm = 0;
    double opticalDepth = 0;
};
// Measured (model / reference - 1 of the channel's current at air mass
// 1.501, and the optical depth it amounts to) on the channels of SN120,
// SN110 (780 nm), SN115 (950 nm) and SN1012 (365, 1250, 1550 nm; their bands
// on the direct beam), with the demonstration tables whose O2 and water band
// edges sit where their lines are:
//   365 nm -5.74 %, 420 -2.03 %, 492 -0.74 %, 610 +0.68 %, 676 -0.45 %,
//   780 -1.29 %, 880 +0.62 %, 940 +7.18 %, 950 +8.78 %, 1250 -1.50 %, 1550 -5.19 %.
// (The reference's circumsolar light adds to its beam a few tenths of a
// per cent, most in the blue, which these sizes include.) Each term is the
// measured optical depth rounded up to the next 0.001.
inline constexpr std::array<ChannelModelTerm, 11> kChannelModelTerms{{
    {365, 0.040},
    {420, 0.014},
    {492, 0.005},
    {610, 0.005},
    {676, 0.004},
    {780, 0.009},
    {880, 0.005},
    {940, 0.047},
    {950, 0.057},
    {1250, 0.011},
    {1550, 0.036},
}};

// The broadband (280-4000 nm) direct normal irradiance's relative model
// error at the reference air mass that no channel corrects: the DNI the
// retrieval makes of the reference's own currents is 2.19 % below the
// reference's (the forward model's own broadband, with the reference's
// atmosphere given, is 1.43 % below it; the retrieval's fit of the channels
// adds to that). It is mostly the near-infrared gas bands and the aerosol
// beyond 880 nm, whose error grows with the path.
inline constexpr double kBroadbandModelTerm = 0.022;

// The channel's optical-depth term: the nearest measured channel within 15
// nm of channelNm, else the largest measured term (a channel the reference
// comparison did not cover is given the worst one).
double ModelOpticalDepthUncertainty(double channelNm);

// The broadband term at air mass m: the gas bands' error grows with the
// path, kBroadbandModelTerm * m / kModelReferenceAirMass (relative).
double ModelBroadbandUncertainty(double airMass);

}  // namespace uncertainty
