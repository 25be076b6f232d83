// The standard uncertainty of every retrieved value of a row: AOD at the six
// summary wavelengths, the Angstrom exponent, precipitable water and DNI for
// the direct instrument, GHI for the global one. First-order propagation
// (GUM, JCGM 100:2008) of independent sources through the retrieval's own
// structure, one source at a time, so that a source that moves several
// values (an aerosol channel moves the AOD, the water it leaves to the
// 940 nm channel and the spectrum) keeps its signs:
//
// - each channel's relative current error: its calibration factor's
//   relative uncertainty (an input: the calibration history gives it, or
//   kDefaultCalibrationUncertainty) and the current noise the day's own
//   rows show (CurrentNoise), in quadrature;
// - the station pressure (kPressureUncertaintyKpa), through the Rayleigh
//   optical depth every channel's aerosol is left after;
// - the ozone column the 610 nm channel retrieves (its channel error over
//   the channel's ozone depth per DU, with the retrieval's own spread
//   kOzoneRetrievalDu), through the ozone depth every channel's aerosol is
//   left after;
// - the model's own error (model_uncertainty.h: the forward model against a
//   published reference spectrum): per channel an optical-depth error, a
//   relative current error m times it along the row's air mass m, which
//   reaches every value the channel moves but DNI; DNI takes instead the
//   broadband term, measured end to end (the retrieval's DNI of the
//   reference's currents, which already holds what the channels' model
//   errors do to it); GHI both (its budget is coarser);
// - the retrieval's own error without noise (the closure against the
//   simulator, docs/quality.md), added in quadrature as a floor.
//
// The AOD spectrum is built piecewise (the aerosol extinction step): between
// adjacent aerosol channels a and b, ln tau is linear in ln lambda, so a
// change d tau_a of the channel's optical depth moves tau(lambda) by
// (1 - w) tau(lambda) / tau_a d tau_a, w = ln(lambda / lambda_a) /
// ln(lambda_b / lambda_a) (below the first channel and beyond the last the
// outer laws are extrapolated, w outside 0..1). A channel's current error e
// is an optical-depth error e / m (m the air mass). The water the 940 nm
// channel finds takes up whatever its band's slant depth D is left with:
// d u / u = d D / (dD / d ln u), the band's response computed from the
// row's spectrum and water transmittance weighted by the channel's band
// (UncertaintyInputs::bands); and every water band of the
// spectrum scales with it. DNI follows from the
// changes of the spectrum's optical depths, weighted by the spectrum itself.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "calibration_history/calibration_index.h"
#include "reading/daily_summary.h"
#include "screening/cloud_screening.h"
#include "uncertainty/model_uncertainty.h"

namespace uncertainty {

// Relative standard uncertainty of a calibration factor where no calibration
// history gives one: the history's own default, 1 %.
using calibration_history::kDefaultCalibrationUncertainty;
// Standard uncertainty of the station pressure, kPa (own choice: the
// accuracy class of a station barometer, 1 hPa).
inline constexpr double kPressureUncertaintyKpa = 0.1;
// Spread of the retrieved ozone column without noise, DU: the RMS error of
// the closure's varied day (docs/quality.md).
inline constexpr double kOzoneRetrievalDu = 20;
// Exponent of the model's slant water depth at one wavelength against the
// slant column m u (the processing's water band law, after SMARTS2,
// Gueymard 1995): the band average saturates, the single wavelength not.
inline constexpr double kWaterPathExponent = 0.9426;
// Relative current noise taken when the day has too few rows to estimate it
// (own choice: a well-behaved field instrument, docs/quality.md).
inline constexpr double kDefaultCurrentNoise = 0.002;
// The retrieval's own error with exact currents (closure against the
// simulator without noise, docs/quality.md: AOD(500) RMS 0.0006, Angstrom
// exponent 0.008, water 0.006 mm, DNI 0.11 %, GHI 0.9 %).
inline constexpr double kAodFloor = 0.0006;
inline constexpr double kAngstromFloor = 0.008;
inline constexpr double kWaterFloorMm = 0.006;
inline constexpr double kDniFloor = 0.0011;  // relative
inline constexpr double kGhiFloor = 0.009;   // relative

// One wavelength (nm) of a channel's band and the channel's responsivity
// there (filter transmittance x detector responsivity, any common scale).
struct BandWeight {
    double nm = 0;
    double weight = 0;
};
using ChannelBand = std::vector<BandWeight>;

// The water-vapour channel's band where the station's own cannot be built
// (channel_bands.h): a triangle of 10 nm full width at half maximum about
// the channel's wavelength, zero from kWaterFilterHalfBaseNm either side
// (the demonstration reference tables' T940nm_10nm curve has that FWHM but
// a flatter top, which makes the band's water response about 2 % larger on
// the closure's days, docs/quality.md), the detector taken as flat across
// it (the silicon responsivity changes by under 1 % there).
inline constexpr double kWaterFilterHalfBaseNm = 10;
ChannelBand TriangleBand(double centreNm, double halfBaseNm);

// What the budget takes from outside the day's data.
struct UncertaintyInputs {
    // Relative standard uncertainty of each channel's calibration factor,
    // channel order (from the calibration history, or its interpolation
    // between two calibrations); empty: kDefaultCalibrationUncertainty.
    std::vector<double> calibration;
    double pressureKpa = kPressureUncertaintyKpa;
    // Each channel's band, channel order, as the retrieval weighs the
    // spectrum in its current (channel_bands.h builds them from the
    // station's reference tables and calibration); a channel without one
    // (or none at all): TriangleBand about its wavelength.
    std::vector<ChannelBand> bands;
    // The model's terms (AddModelTerms); off isolates the other sources (a
    // test of one source's propagation).
    bool model = true;
};

// Relative noise of each channel's current on this day: the robust scatter
// (1.4826 median absolute deviation) of each row's ln current about the
// line through its neighbours against abscissa (air mass for the direct
// instrument, under which a stable atmosphere's ln current is a straight
// line; time for the global one), scaled for the neighbours' own noise.
// Only rows no more than kNoiseMaxGapSeconds from both neighbours count;
// kDefaultCurrentNoise for a channel with fewer than kNoiseMinTriplets.
// currents[row][channel]: NaN or <= 0 where the row has none.
inline constexpr double kNoiseMaxGapSeconds = 300;
inline constexpr std::size_t kNoiseMinTriplets = 5;
std::vector<double> CurrentNoise(const std::vector<std::vector<double>>& currents, const std::vector<double>& abscissa,
                                 const std::vector<double>& utcSeconds);

// The day's part of the budget: each channel's relative current error
// (calibration and noise in quadrature) and the pressure uncertainty.
struct DayBudget {
    std::vector<double> noise;         // per channel
    std::vector<double> channelError;  // per channel
    double pressureKpa = kPressureUncertaintyKpa;
    std::vector<ChannelBand> bands;  // UncertaintyInputs::bands
    // The piecewise Angstrom interpolation between the aerosol channels on
    // the grid (PrepareAerosolGrid): per grid point its band (the channels
    // it lies between) and the weight of the later channel, ln(nm / nm_k) /
    // ln(nm_k+1 / nm_k). The same for every row of the day, so its
    // logarithms are taken once a day instead of once a source and row.
    struct AerosolGrid {
        std::vector<double> channelsNm;  // the aerosol channels it was made for
        std::vector<std::size_t> band;
        std::vector<double> weight;
    } aerosolGrid;
    // The model's own error (AddModelTerms; none until then): per channel
    // the optical-depth term, and the broadband DNI/GHI term, relative at
    // kModelReferenceAirMass.
    std::vector<double> modelOpticalDepth;
    double modelBroadband = 0;
};
DayBudget DayBudgetOf(const reading::DailySummary& summary, std::size_t channels, bool direct, const UncertaintyInputs& inputs);

// Sets the budget's model terms for channels (nominal nm, channel order)
// from the reference comparison (model_uncertainty.h).
void AddModelTerms(DayBudget& budget, const std::vector<double>& channels);

// Each channel's relative current error in one row at air mass airMass:
// the day's (calibration and noise) and the budget's model optical-depth
// term times the air mass, in quadrature; channel order.
std::vector<double> RowChannelErrors(const DayBudget& budget, const std::vector<double>& channels, double airMass);

// Standard uncertainties of one row (NaN where the value itself is missing).
struct RowUncertainty {
    std::array<double, 6> aod{};  // at kAodWavelengths
    double angstrom = 0;
    double waterMm = 0;
    double irradiance = 0;  // DNI or GHI, W/m2
};
RowUncertainty MissingUncertainty();

// One direct row: its summary values and the columns of its spectrum file
// on the 1 nm grid from 280 nm.
struct DirectRow {
    double airMass = 0;
    double pressureKpa = 0;
    double ozoneDu = 0;
    double waterMm = 0;  // NaN: none
    double dni = 0;
    std::array<double, 6> aod{};  // summary AOD, NaN: none
    double angstrom = 0;          // NaN: none
    std::span<const float> spectrum, aodSpectrum, ozoneTransmittance, waterTransmittance;
};

// channels: nominal wavelengths (nm) in channel order; the 600-620 nm channel
// is the ozone channel, the 930-960 nm one the water-vapour channel, the
// others the aerosol channels (ascending), as the processing classifies them.
RowUncertainty DirectRowUncertainty(const DirectRow& row, const std::vector<double>& channels, const DayBudget& budget);

// Fills budget.aerosolGrid for the direct instrument's channels (a budget
// without it gives the same uncertainties, computing the weights per row).
void PrepareAerosolGrid(DayBudget& budget, const std::vector<double>& channels);

// One global row: GHI at air mass airMass and its spectrum. Each channel's
// error (RowChannelErrors) moves the part of the spectrum nearest its
// wavelength; the budget's model broadband term adds the rest (an air mass that is
// not positive is taken as the model reference's).
RowUncertainty GlobalRowUncertainty(double ghi, double airMass, std::span<const float> spectrum,
                                    const std::vector<double>& channels, const DayBudget& budget);

}  // namespace uncertainty
