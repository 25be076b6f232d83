// The instrument simulator's physics: the channel currents a Varomet would
// measure under a given atmosphere, computed with the processing's own
// clear-sky model (forward_model/clear_sky.h) along the full direct slant
// path, a cloud laid over its light, and the voltages the instrument would
// log for them.
//
// Direct instrument: the current is the one the direct retrievals fit, the
// band integral of Am0 times the six transmittances of the truth.
// Global instrument: the light a horizontal sensor sees, the true direct
// normal spectrum times sin(elevation) plus the model's diffuse horizontal
// sky spectrum, band-integrated against the responsivity with the
// calibration's own factors.
#pragma once

#include <cstdint>
#include <random>
#include <variant>
#include <vector>

#include "aerosol_modes.h"
#include "forward_model/row_context.h"
#include "instrument/instrument.h"
#include "numeric/array.h"
#include "records/error.h"
#include "records/records.h"
#include "spectrum_file.h"

namespace varometsim {

// The atmosphere and housekeeping of one simulated row.
struct Truth {
    records::DateTime timestamp;  // site wall-clock time
    double timezone = 0;            // hours
    double pressure = 0;            // kPa
    double temperature = 0;         // ambient, degC
    double aod500 = 0;              // aerosol optical depth at 500 nm
    double angstrom = 0;            // Angstrom exponent alpha: tau = beta * (lambda / 1 um)^-alpha
    double ozone = 0;               // Dobson units
    double water = 0;               // precipitable water, cm
    double cloud = 1;               // cloud transmittance of the light at 500 nm, beam and diffuse sky (1: clear)
    double cloudExponent = 0;       // cloud optical depth ~ lambda^-cloudExponent (0: grey)
    // Two aerosol modes added to the single law above (aod500 0: none).
    AerosolMode fine, coarse;

    // The total aerosol optical depth at 500 nm: the law's and the modes'.
    double TotalAod500() const { return (aod500 + fine.aod500) + coarse.aod500; }
    bool HasModes() const { return fine.aod500 != 0 || coarse.aod500 != 0; }
};

// The cloud's transmittance at a wavelength (nm): its optical depth -ln(T500)
// scaled by (lambda / 500 nm)^-exponent, as an Angstrom law for the cloud
// (small ice crystals give a slightly positive exponent, large drops with
// water absorption in the near infrared a slightly negative one). Exactly
// T500 when the exponent is 0.
double CloudTransmittance(double t500, double exponent, double nm);

// Housekeeping the simulated instrument reports beside its voltages.
inline constexpr double kInternalOverAmbient = 5;  // degC: the instrument runs warmer than the air
inline constexpr double kHumidity = 30;            // %

struct SimulatedRow {
    records::RawData raw;          // the row as the instrument would log it (voltages without noise)
    double elevation = -1;           // solar elevation, degrees
    bool sunlit = false;             // the sun is above the horizon: the channels see light
    std::vector<double> currents;    // channel currents, with the cloud, without noise
    numeric::Vector spectrum;          // direct normal spectrum under the truth, cloud included, W/m2/nm
    double broadband = -1;           // spectrum integrated 280-4000 nm, W/m2 (-1 without sun)
    numeric::Vector globalSpectrum;    // global instrument: global horizontal spectrum (beam + diffuse), W/m2/nm
    double globalBroadband = -1;     // globalSpectrum integrated 280-4000 nm, W/m2 (-1: direct instrument or no sun)
};

// Simulates one row for the context's instrument and calibration at its
// location, on its reference tables. At night the currents are 0. Fails on a
// calibration or table the model cannot use.
std::variant<SimulatedRow, records::Error> SimulateRow(const Truth& truth, const forward_model::RowContext& context);

// Simulates one row from a given spectrum instead of the modelled atmosphere:
// the truth's time, zone, pressure and temperature as in SimulateRow (its
// aerosol, ozone and water are not read; its cloud is laid over the light),
// the spectrum (at 1 AU) scaled to the row's Sun-Earth distance by the
// inverse square law and band-integrated as the forward model integrates its
// own light. It is the direct normal light of a direct instrument (spectrum,
// broadband) and the global horizontal light of a global one
// (globalSpectrum, globalBroadband); the broadband is -1 unless the file
// covers 280-4000 nm. A channel whose band response reaches beyond the file's
// wavelengths fails with the file's name.
std::variant<SimulatedRow, records::Error> SimulateRowFromSpectrum(const Truth& truth,
                                                                   const forward_model::RowContext& context,
                                                                   const GivenSpectrum& given);

// Multiplies every current by (1 + relative * n), n standard normal from rng.
void AddRelativeNoise(std::vector<double>& currents, double relative, std::mt19937_64& rng);

// An ageing instrument: its calibration factors grow linearly by
// ratePerYear (relative, per 365.25 days) from start, so at time t the
// currents are those of factors F * (1 + ratePerYear * years), i.e. divided
// by that scale. Returns the scale.
double DriftFactorScale(double ratePerYear, const records::DateTime& start, const records::DateTime& t);

// The voltages (mV) that give these currents through the instrument's
// conversion: direct I = V / 75 * AdcSlope + AdcIntercept, global I = V / gain.
// A negative voltage (a current below the direct instrument's offset) is
// logged as 0 mV. Global rows always carry nine voltages, 0 beyond the
// instrument's channels.
std::vector<double> VoltagesFromCurrents(const std::vector<double>& currents, const records::Calibration& calibration,
                                         const instrument::Instrument& instrument);

}  // namespace varometsim
