#include "langley_point.h"

#include <cmath>
#include <iterator>
#include <string>

#include "atmTransmission/airmass.h"
#include "atmTransmission/mixed_gases.h"
#include "atmTransmission/ozone.h"
#include "atmTransmission/rayleigh.h"
#include "atmTransmission/trace_gases.h"
#include "atmTransmission/water_vapour.h"
#include "spectrumGenerator/band_responsivity.h"
#include "spectrumGenerator/channel_currents.h"
#include "spectrumGenerator/channel_model.h"
#include "spectrumGenerator/reference_data.h"
#include "spectrumGenerator/row_start.h"
#include "spectrumGenerator/spectrum_solver.h"
#include "variables/vmet.h"

namespace langley {

namespace {

namespace sg = spectrumGenerator;
namespace at = atmTransmission;

constexpr double kDobsonPerAtmCm = 1000;
constexpr variables::InstrumentKind kDirect = variables::InstrumentKind::Direct;

// The calibration with every factor 1: the model's band sums at factor 1.
variables::Calibration unitFactors(variables::Calibration calibration) {
    for (double& f : calibration.CalibrationFactors) f = 1;
    return calibration;
}

// The climatological ozone column (atm-cm) of the site for the month, as the
// ozone retrieval starts from it; none when the tables lack it.
std::optional<double> climatologicalOzone(std::int64_t month) {
    const auto& table = sg::atmosphericData.MonthlyO3;
    if (table.empty() || month < 1 || static_cast<std::size_t>(month) > table[0].size()) return std::nullopt;
    return table[0][static_cast<std::size_t>(month - 1)] / kDobsonPerAtmCm;
}

}  // namespace

std::variant<ChannelRoles, variables::Error> ChannelRolesOf(const variables::Calibration& calibration,
                                                            const variables::GeoLocation& loc) {
    if (!variables::IsDirectInstrument(calibration.SerialNumber)) {
        return variables::Error{"serial " + std::to_string(calibration.SerialNumber) +
                                " is a global instrument; Langley calibration needs the direct beam"};
    }
    variables::Vmet vmet;
    vmet.R = 1;
    variables::RawData raw;
    if (auto fault = sg::setUpInstrument(vmet, raw, calibration, loc)) return *fault;
    ChannelRoles roles;
    roles.wavelengths.assign(vmet.Channels.begin(), vmet.Channels.end());
    roles.ozone = static_cast<std::size_t>(vmet.Ozone_channel_index);
    roles.water = static_cast<std::size_t>(vmet.Water_vapour_channel_index);
    roles.ozoneBelow = static_cast<std::size_t>(vmet.Aerosols_channel_ozone_index_1);
    roles.ozoneAbove = static_cast<std::size_t>(vmet.Aerosols_channel_ozone_index_2);
    for (std::size_t k = 0; k < roles.wavelengths.size(); ++k) {
        if (k != roles.ozone && k != roles.water) roles.aerosol.push_back(k);
    }
    return roles;
}

std::variant<std::optional<LangleyPoint>, variables::Error> LangleyPointOf(const variables::RawData& raw,
                                                                           const variables::Calibration& calibration,
                                                                           const variables::GeoLocation& loc,
                                                                           const AirMassRange& range) {
    // The row drivers' own start: plausibility test, solar position, R.
    variables::RawData row = raw;
    variables::Vmet vmet;
    variables::ProcessedData processed;
    sg::startRow(row, loc, sg::HumidityReport::SingleSensor, vmet, processed);
    const double elv = processed.Elevation;
    if (!(elv >= 0)) return std::nullopt;
    const double aerosolAirmass = at::calculateAirmass(at::Constituent::Aerosols, elv, kDirect);
    if (!(aerosolAirmass >= range.low && aerosolAirmass <= range.high)) return std::nullopt;

    const std::size_t channels = sg::InstrumentChannelCount(calibration.SerialNumber);
    const auto measured =
        sg::DirectChannelCurrents(row.Channel_Voltage, calibration.AdcSlope, calibration.AdcIntercept, channels);
    if (auto fault = sg::setUpInstrument(vmet, row, calibration, loc)) return *fault;
    if (!sg::IsUsableRow(measured, vmet.Current_threshold, elv)) return std::nullopt;
    if (auto fault = sg::channelBandResponsivity(vmet, unitFactors(calibration))) return *fault;

    // The fixed absorbers and scatterers as the spectrum solver runs them.
    sg::fixedAbsorbersAndScatterers(vmet, processed);

    const auto ozoneChannel = static_cast<std::size_t>(vmet.Ozone_channel_index);
    const double withoutOzone = sg::ModelledChannelCurrent(vmet, ozoneChannel);

    const auto ozone = climatologicalOzone(processed.Timestamp.Month());
    if (!ozone) return variables::Error{"the reference tables hold no ozone climatology for the site"};
    LangleyPoint point;
    point.ozoneAirmass = at::calculateAirmass(at::Constituent::O3, elv, kDirect);
    at::CalculateOzoneTemperature(vmet, sg::atmosphericData);
    at::ozoneAbsorption(*ozone, point.ozoneAirmass, vmet, sg::atmosphericData);

    point.timestamp = processed.Timestamp;
    point.morning = processed.Azimuth < 180;  // azimuth eastward from north: east of the meridian
    point.aerosolAirmass = aerosolAirmass;
    point.waterAirmass = at::calculateAirmass(at::Constituent::H2O, elv, kDirect);
    point.logRatio.resize(channels);
    std::vector<double> known(channels);
    for (std::size_t k = 0; k < channels; ++k) {
        known[k] = sg::ModelledChannelCurrent(vmet, k);
        const double model = k == ozoneChannel ? withoutOzone : known[k];
        point.logRatio[k] = std::log(measured[k] / model);
    }
    point.ozoneDepth = -std::log(known[ozoneChannel] / withoutOzone) / point.ozoneAirmass;

    point.waterDepth.assign(channels, std::vector<double>(std::size(kWaterGridCm)));
    for (std::size_t j = 0; j < std::size(kWaterGridCm); ++j) {
        at::WaterVapourAbsorption(sg::atmosphericData.Abs_h2o, elv, kWaterGridCm[j], false, vmet);
        for (std::size_t k = 0; k < channels; ++k) {
            point.waterDepth[k][j] = -std::log(sg::ModelledChannelCurrent(vmet, k) / known[k]);
        }
    }
    return point;
}

}  // namespace langley
