#include "forward_simulation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "atmosphere/aerosol_extinction.h"
#include "atmosphere/airmass.h"
#include "atmosphere/diffuse_scattering.h"
#include "atmosphere/mixed_gases.h"
#include "atmosphere/multiple_scattering.h"
#include "atmosphere/ozone.h"
#include "atmosphere/rayleigh.h"
#include "atmosphere/reference_aerosol.h"
#include "atmosphere/trace_gases.h"
#include "atmosphere/water_vapour.h"
#include "numeric/math.h"
#include "raw_input/raw_validation.h"
#include "records/constants.h"
#include "reference_data/reference_data.h"
#include "retrieval/band_responsivity.h"
#include "retrieval/channel_currents.h"
#include "retrieval/channel_model.h"
#include "retrieval/instrument_config.h"
#include "retrieval/irradiance.h"
#include "retrieval/row_start.h"
#include "retrieval/spectrum_solver.h"

namespace varometsim {

namespace {


records::RawData rawRow(const Truth& truth, std::size_t channels) {
    records::RawData raw;
    raw.Timestamps = truth.timestamp;
    raw.Timezone = truth.timezone;
    raw.External_Temperature = truth.temperature;
    raw.Internal_Temperature = truth.temperature + kInternalOverAmbient;
    raw.Pressure = truth.pressure;
    raw.External_Humidity = kHumidity;
    raw.Channel_Voltage.assign(channels, 0.0);
    return raw;
}

}  // namespace

double BandCurrent(const records::Vmet& vmet, std::size_t k, const numeric::Vector& spectrum) {
    const double channel = vmet.setup.Channels[k];
    const double area = (channel == 1250 || channel == 1550) ? vmet.setup.Ir_Photodiode_area : vmet.setup.Photodiode_area;
    const numeric::Vector& response = vmet.setup.Channel_responsivity[k];
    const std::int64_t first = static_cast<std::int64_t>(channel) - vmet.setup.N_half_band - static_cast<std::int64_t>(records::kGridFirstWavelength);
    const std::int64_t grid = static_cast<std::int64_t>(spectrum.size());
    double sum = 0;
    for (std::int64_t t = 0; t < vmet.setup.N_band && t < static_cast<std::int64_t>(response.size()); ++t) {
        const std::int64_t g = first + t;
        if (g < 0 || g >= grid) continue;
        const double weight = spectrum[static_cast<std::size_t>(g)] * response[static_cast<std::size_t>(t)];
        sum = weight + sum;
    }
    return area * sum;
}

double CloudTransmittance(double t500, double exponent, double nm) {
    if (exponent == 0 || t500 <= 0) return t500;
    return std::exp(std::log(t500) * std::pow(nm / 500, -exponent));
}

std::variant<SimulatedRow, records::Error> SimulateRow(const Truth& truth, const retrieval::RowContext& context) {
    const instrument::Instrument& instrument = context.instrument;
    const records::Calibration& calibration = context.calibration;
    const auto& atmosphericData = context.tables.atmosphericData;
    const bool direct = instrument.kind == records::InstrumentKind::Direct;
    const std::size_t channels = instrument.channelCount();

    SimulatedRow row;
    row.raw = rawRow(truth, instrument.rawFile.voltages);
    if (instrument.rawFile.humiditySensors > 1) row.raw.Internal_Humidity = kHumidity;
    row.currents.assign(channels, 0.0);

    // The row drivers' own start: the batch's plausibility check on a copy,
    // solar position.
    records::Vmet vmet;
    records::ProcessedData processed;
    const raw_input::CheckedRow probe = raw_input::CheckRawRow(row.raw, instrument.kind);
    retrieval::startRow(probe, context.location, instrument, vmet.inputs, processed);
    row.elevation = processed.Elevation;
    if (!(processed.Elevation >= 0)) return row;

    // Instrument set-up as ProcessDirectRawData / ProcessGlobalRawData, but
    // with the calibration's own factors: the instrument sees the light as it
    // is, only the global retrieval divides its factors by G_vmet_factor.
    if (auto fault = retrieval::setUpInstrument(vmet, probe.row, calibration, context.location, instrument,
                                                context.tables)) {
        return *fault;
    }
    if (auto fault = retrieval::channelBandResponsivity(vmet.setup, vmet.inputs.Temperature, calibration,
                                                        context.tables.Responsivity)) return *fault;

    // The true light takes the full slant path: every air mass below is the
    // direct one. (The global instrument's Rayleigh, water and gas air masses
    // stop at a zenith angle of 75 degrees; below 1 degree of elevation the
    // diffuse model puts the sun's horizontal irradiance at E0 / m_Rayleigh,
    // which with the stopped air mass would jump from E0 / 57 to E0 / 3.8
    // there, with the direct one to E0 / 26.)
    const records::InstrumentKind kind = vmet.setup.Product_type;
    vmet.setup.Product_type = records::InstrumentKind::Direct;
    const double elv = processed.Elevation;
    retrieval::fixedAbsorbersAndScatterers(vmet.setup, processed, atmosphericData, vmet.inputs, vmet.results);

    // The true ozone, aerosol and water columns through the same model steps.
    atmosphere::CalculateOzoneTemperature(vmet.inputs, atmosphericData, vmet.results);
    atmosphere::ozoneAbsorption(truth.ozone / 1000,
                                atmosphere::calculateAirmass(atmosphere::Constituent::O3, elv, vmet.setup.Product_type),
                                vmet.setup, atmosphericData, vmet.results);
    // One Angstrom law over the whole spectrum: the same alpha and beta in every band.
    const double beta = truth.aod500 * std::pow(0.5, truth.angstrom);
    std::fill(vmet.results.Alpha_array_um.begin(), vmet.results.Alpha_array_um.end(), truth.angstrom);
    std::fill(vmet.results.Beta_array_um.begin(), vmet.results.Beta_array_um.end(), beta);
    // The aerosol bands follow the instrument's kind (the aerosol air mass is
    // the same for both kinds).
    vmet.setup.Product_type = kind;
    atmosphere::AerosolsExtinction(vmet.setup, elv, vmet.results);
    vmet.setup.Product_type = records::InstrumentKind::Direct;
    atmosphere::WaterVapourAbsorption(atmosphericData.Abs_h2o, elv, truth.water, false, vmet.setup, vmet.inputs,
                                      vmet.results);

    // Direct normal spectrum: Am0 times the six transmittances, as the solver
    // multiplies them; the cloud last.
    const std::size_t n = vmet.results.Rayleigh_transmission.size();
    const bool grey = truth.cloudExponent == 0;
    numeric::Vector cloud(n, truth.cloud);
    if (!grey)
        for (std::size_t i = 0; i < n; ++i)
            cloud[i] = CloudTransmittance(truth.cloud, truth.cloudExponent,
                                          static_cast<double>(records::kGridFirstWavelength + i));
    row.spectrum.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double clear = vmet.inputs.Am0[1][i] * vmet.results.Rayleigh_transmission[i] * vmet.results.Mixed_gases_transmission[i] *
                             vmet.results.Trace_gases_transmission[i] * vmet.results.Aerosols_transmission[i] *
                             vmet.results.Ozone_transmission[i] * vmet.results.Water_vapour_transmission[i];
        row.spectrum[i] = clear * cloud[i];
    }
    row.broadband = retrieval::CalculateIrradiance(row.spectrum, {{280, 4000}})[0];
    row.sunlit = true;

    if (direct) {
        // Exactly the current the direct retrievals fit; a cloud that is not
        // grey changes the light across each band, so its current is the band
        // integral of the clouded spectrum.
        for (std::size_t k = 0; k < channels; ++k) {
            row.currents[k] = grey ? retrieval::ModelledChannelCurrent(vmet, k) * truth.cloud
                                   : BandCurrent(vmet, k, row.spectrum);
        }
        return row;
    }

    // The global instrument sees the beam on the horizontal plus the diffuse
    // sky: the model's diffuse-sky routines (gases along the diffuse path,
    // the reference aerosol model scaled to the true optical depth at 500 nm,
    // multiple scattering, aerosol and Rayleigh diffuse parts) on the true
    // Rayleigh, ozone and water-vapour state left by the beam steps.
    atmosphere::MixedGasesAbsorption(atmosphere::Beam::Diffuse, vmet.setup, vmet.inputs, atmosphericData, elv,
                                     vmet.results);
    atmosphere::TraceGasesAbsorption(atmosphere::Beam::Diffuse, vmet.setup, vmet.inputs, atmosphericData, elv,
                                     vmet.results);
    atmosphere::simulateAerosolExtinction(truth.aod500, vmet.setup, elv, vmet.results);
    atmosphere::multipleScattering(vmet.setup, vmet.inputs, elv, vmet.results);
    atmosphere::diffuseAerosolScattering(vmet.setup, elv, vmet.results);
    atmosphere::diffuseRayleighScattering(vmet.setup, elv, vmet.results);
    atmosphere::diffuseIrradiance(vmet.setup, elv, vmet.results);

    const double sinElevation = std::sin(numeric::Deg2Rad(elv));
    row.globalSpectrum.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double horizontalBeam = row.spectrum[i] * sinElevation;
        const double diffuse = vmet.results.Diffuse_irradiance[i] * cloud[i];
        row.globalSpectrum[i] = horizontalBeam + diffuse;
    }
    row.globalBroadband = retrieval::CalculateIrradiance(row.globalSpectrum, {{280, 4000}})[0];
    for (std::size_t k = 0; k < channels; ++k) row.currents[k] = BandCurrent(vmet, k, row.globalSpectrum);
    return row;
}

void AddRelativeNoise(std::vector<double>& currents, double relative, std::mt19937_64& rng) {
    std::normal_distribution<double> normal(0.0, 1.0);
    for (double& current : currents) current = current * (1 + relative * normal(rng));
}

double DriftFactorScale(double ratePerYear, const records::DateTime& start, const records::DateTime& t) {
    constexpr double kSecondsPerYear = 365.25 * 86400;
    const auto seconds = [](const records::DateTime& d) {
        const std::chrono::year_month_day ymd{std::chrono::year(static_cast<int>(d.Year())),
                                              std::chrono::month(static_cast<unsigned>(d.Month())),
                                              std::chrono::day(static_cast<unsigned>(d.Day()))};
        const double days = static_cast<double>(std::chrono::sys_days(ymd).time_since_epoch().count());
        return days * 86400 + static_cast<double>(d.Hour() * 3600 + d.Minute() * 60 + d.Second());
    };
    return 1 + ratePerYear * ((seconds(t) - seconds(start)) / kSecondsPerYear);
}

std::vector<double> VoltagesFromCurrents(const std::vector<double>& currents, const records::Calibration& calibration,
                                         const instrument::Instrument& instrument) {
    std::vector<double> volts;
    if (instrument.currents == instrument::CurrentConversion::Adc) {
        for (double current : currents) {
            // Inverse of I = (V / 75) * AdcSlope + AdcIntercept.
            const double v = (current - calibration.AdcIntercept) / calibration.AdcSlope * 75;
            volts.push_back(std::max(v, 0.0));
        }
        return volts;
    }
    const auto gains = instrument.gains;
    for (std::size_t k = 0; k < currents.size() && k < gains.size(); ++k) volts.push_back(currents[k] * gains[k]);
    volts.resize(instrument.rawFile.voltages, 0.0);
    return volts;
}

}  // namespace varometsim
