#include "forward_simulation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "forward_model/channel_currents.h"
#include "forward_model/clear_sky.h"
#include "forward_model/instrument_config.h"
#include "forward_model/irradiance.h"
#include "forward_model/row_start.h"
#include "raw_input/raw_validation.h"
#include "records/constants.h"

namespace varometsim {

namespace {

records::RawData rawRow(const Truth& truth, const instrument::Instrument& instrument) {
    records::RawData raw;
    raw.Timestamps = truth.timestamp;
    raw.Timezone = truth.timezone;
    raw.External_Temperature = truth.temperature;
    raw.Internal_Temperature = truth.temperature + kInternalOverAmbient;
    raw.Pressure = truth.pressure;
    raw.External_Humidity = kHumidity;
    if (instrument.rawFile.humiditySensors > 1) raw.Internal_Humidity = kHumidity;
    raw.Channel_Voltage.assign(instrument.rawFile.voltages, 0.0);
    return raw;
}

forward_model::AtmosphereState stateOf(const Truth& truth) {
    forward_model::AtmosphereState state;
    // One law alone keeps the forward model's own law (its bands, its diffuse
    // sky's reference aerosol at the same optical depth); modes give the
    // mixture's optical depth spectrum.
    if (truth.HasModes()) {
        state.aerosol = forward_model::AerosolOpticalDepth{
            MixtureOpticalDepth(truth.aod500, truth.angstrom, truth.fine, truth.coarse)};
    } else {
        state.aerosol = forward_model::AngstromAerosol{truth.aod500, truth.angstrom};
    }
    state.ozoneAtmCm = truth.ozone / 1000;
    state.waterCm = truth.water;
    state.pressureKpa = truth.pressure;
    state.temperatureC = truth.temperature;
    return state;
}

// The cloud's transmittance on the grid: truth.cloud everywhere for a grey one.
numeric::Vector cloudOf(const Truth& truth, std::size_t n) {
    numeric::Vector cloud(n, truth.cloud);
    if (truth.cloudExponent == 0) return cloud;
    for (std::size_t i = 0; i < n; ++i) {
        cloud[i] = CloudTransmittance(truth.cloud, truth.cloudExponent,
                                      static_cast<double>(records::kGridFirstWavelength + i));
    }
    return cloud;
}

// The cloud over the clear sky's light and the currents the instrument sees
// under it.
void underTheCloud(const Truth& truth, const forward_model::ClearSky& sky, const forward_model::InstrumentRow& setUp,
                   double elevation, SimulatedRow& row) {
    const std::size_t n = sky.directNormal.size();
    const numeric::Vector cloud = cloudOf(truth, n);
    row.spectrum.resize(n);
    for (std::size_t i = 0; i < n; ++i) row.spectrum[i] = sky.directNormal[i] * cloud[i];
    row.broadband = forward_model::CalculateIrradiance(row.spectrum, {{280, 4000}})[0];
    row.sunlit = true;

    if (sky.globalHorizontal.empty()) {
        // The direct instrument: a grey cloud scales the clear sky's currents
        // (exactly the current the direct retrievals fit); one that is not
        // grey changes the light across each band.
        if (truth.cloudExponent != 0) {
            row.currents = forward_model::BandCurrents(setUp, row.spectrum);
            return;
        }
        for (std::size_t k = 0; k < row.currents.size(); ++k) row.currents[k] = sky.currents[k] * truth.cloud;
        return;
    }
    // The global instrument sees the clouded beam on the horizontal plus the
    // clouded diffuse sky.
    numeric::Vector diffuse(n);
    for (std::size_t i = 0; i < n; ++i) diffuse[i] = sky.diffuseHorizontal[i] * cloud[i];
    row.globalSpectrum = forward_model::GlobalHorizontal(row.spectrum, diffuse, elevation);
    row.globalBroadband = forward_model::CalculateIrradiance(row.globalSpectrum, {{280, 4000}})[0];
    row.currents = forward_model::BandCurrents(setUp, row.globalSpectrum);
}

// A row's start, as the row drivers start: the raw row, the batch's
// plausibility check on a copy, the sun's position and, in daylight, the
// instrument with the calibration's own factors (it sees the light as it is,
// only the global retrieval divides its factors by G_vmet_factor).
struct Begun {
    SimulatedRow row;
    forward_model::Geometry geometry;
    std::optional<forward_model::InstrumentRow> instrument;  // none at night
};

std::variant<Begun, records::Error> begin(const Truth& truth, const forward_model::RowContext& context) {
    const instrument::Instrument& instrument = context.instrument;
    Begun begun;
    SimulatedRow& row = begun.row;
    row.raw = rawRow(truth, instrument);
    row.currents.assign(instrument.channelCount(), 0.0);
    const raw_input::CheckedRow probe = raw_input::CheckRawRow(row.raw, instrument.kind);
    const forward_model::StartedRow started = forward_model::StartRow(probe, context);
    begun.geometry = started.geometry;
    row.elevation = started.geometry.elevationDeg;
    if (!(row.elevation >= 0)) return begun;

    const double detector = forward_model::DetectorTemperature(instrument.temperatureLaw, probe.row,
                                                               context.calibration);
    auto setUp = forward_model::SetUpInstrumentRow(context, detector);
    if (auto* fault = std::get_if<records::Error>(&setUp)) return *fault;
    begun.instrument = std::move(std::get<forward_model::InstrumentRow>(setUp));
    return begun;
}

// A channel's band response (where it is not 0) outside what the given
// spectrum covers: the file's name, its range and the channel's reach.
records::MaybeError checkCoverage(const GivenSpectrum& given, const records::InstrumentSetup& setup) {
    for (std::size_t k = 0; k < setup.Channels.size() && k < setup.Channel_responsivity.size(); ++k) {
        const numeric::Vector& response = setup.Channel_responsivity[k];
        const auto first = static_cast<std::int64_t>(setup.Channels[k]) - setup.N_half_band;
        for (std::int64_t t = 0; t < setup.N_band && t < static_cast<std::int64_t>(response.size()); ++t) {
            const auto nm = static_cast<double>(first + t);
            if (response[static_cast<std::size_t>(t)] == 0 || given.Covers(nm)) continue;
            return records::Error{fmt::format("{} covers {:g}-{:g} nm; the band of the {:g} nm channel reaches {:g} nm",
                                              given.source, given.firstNm, given.lastNm, setup.Channels[k], nm)};
        }
    }
    return std::nullopt;
}

}  // namespace

double CloudTransmittance(double t500, double exponent, double nm) {
    if (exponent == 0 || t500 <= 0) return t500;
    return std::exp(std::log(t500) * std::pow(nm / 500, -exponent));
}

std::variant<SimulatedRow, records::Error> SimulateRow(const Truth& truth, const forward_model::RowContext& context) {
    auto started = begin(truth, context);
    if (auto* fault = std::get_if<records::Error>(&started)) return *fault;
    Begun& begun = std::get<Begun>(started);
    if (!begun.instrument) return std::move(begun.row);

    // The true light takes the full slant path: every air mass is the direct
    // one. (The global instrument's Rayleigh, water and gas air masses stop
    // at a zenith angle of 75 degrees; below 1 degree of elevation the
    // diffuse model puts the sun's horizontal irradiance at E0 / m_Rayleigh,
    // which with the stopped air mass would jump from E0 / 57 to E0 / 3.8
    // there, with the direct one to E0 / 26.)
    auto sky = forward_model::ClearSkyModel(stateOf(truth), begun.geometry, *begun.instrument,
                                            forward_model::AirMassLaw::DirectSlantPath);
    if (auto* fault = std::get_if<records::Error>(&sky)) return *fault;
    underTheCloud(truth, std::get<forward_model::ClearSky>(sky), *begun.instrument, begun.row.elevation, begun.row);
    return std::move(begun.row);
}

std::variant<SimulatedRow, records::Error> SimulateRowFromSpectrum(const Truth& truth,
                                                                   const forward_model::RowContext& context,
                                                                   const GivenSpectrum& given) {
    auto started = begin(truth, context);
    if (auto* fault = std::get_if<records::Error>(&started)) return *fault;
    Begun& begun = std::get<Begun>(started);
    if (!begun.instrument) return std::move(begun.row);
    if (auto fault = checkCoverage(given, begun.instrument->vmet.setup)) return *fault;

    // At the row's Sun-Earth distance, under the truth's cloud.
    numeric::Vector light = forward_model::ExtraterrestrialAt(given.onGrid, begun.geometry.earthSunDistanceAu);
    const numeric::Vector cloud = cloudOf(truth, light.size());
    for (std::size_t i = 0; i < light.size(); ++i) light[i] = light[i] * cloud[i];
    const bool whole = given.Covers(280) && given.Covers(4000);
    const double broadband = whole ? forward_model::CalculateIrradiance(light, {{280, 4000}})[0] : -1;
    SimulatedRow& row = begun.row;
    row.sunlit = true;
    row.currents = forward_model::BandCurrents(*begun.instrument, light);
    if (context.instrument.kind == records::InstrumentKind::Global) {
        row.globalSpectrum = std::move(light);
        row.globalBroadband = broadband;
    } else {
        row.spectrum = std::move(light);
        row.broadband = broadband;
    }
    return std::move(row);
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
