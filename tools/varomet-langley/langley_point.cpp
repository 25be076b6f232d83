#include "langley_point.h"

#include <cmath>
#include <iterator>
#include <string>

#include "atmosphere/airmass.h"
#include "atmosphere/mixed_gases.h"
#include "atmosphere/ozone.h"
#include "atmosphere/rayleigh.h"
#include "atmosphere/trace_gases.h"
#include "atmosphere/water_vapour.h"
#include "raw_input/raw_validation.h"
#include "records/vmet.h"
#include "reference_data/reference_data.h"
#include "retrieval/band_responsivity.h"
#include "retrieval/channel_currents.h"
#include "retrieval/channel_model.h"
#include "retrieval/row_start.h"
#include "retrieval/spectrum_solver.h"

namespace langley {

namespace {


constexpr double kDobsonPerAtmCm = 1000;
constexpr records::InstrumentKind kDirect = records::InstrumentKind::Direct;

// The calibration with every factor 1: the model's band sums at factor 1.
records::Calibration unitFactors(records::Calibration calibration) {
    for (double& f : calibration.CalibrationFactors) f = 1;
    return calibration;
}

// The climatological ozone column (atm-cm) of the site for the month, as the
// ozone retrieval starts from it; none when the tables lack it.
std::optional<double> climatologicalOzone(const records::AtmosphericData& atmosphericData, std::int64_t month) {
    const auto& table = atmosphericData.MonthlyO3;
    if (table.empty() || month < 1 || static_cast<std::size_t>(month) > table[0].size()) return std::nullopt;
    return table[0][static_cast<std::size_t>(month - 1)] / kDobsonPerAtmCm;
}

}  // namespace

std::variant<ChannelRoles, records::Error> ChannelRolesOf(const retrieval::RowContext& context) {
    if (context.instrument.kind != kDirect) {
        return records::Error{"serial " + std::to_string(context.instrument.serial) +
                                " is a global instrument; Langley calibration needs the direct beam"};
    }
    records::Vmet vmet;
    vmet.inputs.R = 1;
    records::RawData raw;
    if (auto fault = retrieval::setUpInstrument(vmet, raw, context.calibration, context.location, context.instrument,
                                                context.tables)) {
        return *fault;
    }
    ChannelRoles roles;
    roles.wavelengths.assign(vmet.setup.Channels.begin(), vmet.setup.Channels.end());
    roles.ozone = static_cast<std::size_t>(vmet.setup.Ozone_channel_index);
    roles.water = static_cast<std::size_t>(vmet.setup.Water_vapour_channel_index);
    roles.ozoneBelow = static_cast<std::size_t>(vmet.setup.Aerosols_channel_ozone_index_1);
    roles.ozoneAbove = static_cast<std::size_t>(vmet.setup.Aerosols_channel_ozone_index_2);
    for (std::size_t k = 0; k < roles.wavelengths.size(); ++k) {
        if (k != roles.ozone && k != roles.water) roles.aerosol.push_back(k);
    }
    return roles;
}

std::variant<std::optional<LangleyPoint>, records::Error> LangleyPointOf(const records::RawData& raw,
                                                                           const retrieval::RowContext& context,
                                                                           const AirMassRange& range) {
    const records::Calibration& calibration = context.calibration;
    const records::AtmosphericData& atmosphericData = context.tables.atmosphericData;
    // The row drivers' own start: the batch's plausibility check, solar position, R.
    const raw_input::CheckedRow checked = raw_input::CheckRawRow(raw, context.instrument.kind);
    const records::RawData& row = checked.row;
    records::Vmet vmet;
    records::ProcessedData processed;
    retrieval::startRow(checked, context.location, context.instrument, vmet.inputs, processed);
    const double elv = processed.Elevation;
    if (!(elv >= 0)) return std::nullopt;
    const double aerosolAirmass = atmosphere::calculateAirmass(atmosphere::Constituent::Aerosols, elv, kDirect);
    if (!(aerosolAirmass >= range.low && aerosolAirmass <= range.high)) return std::nullopt;

    const std::size_t channels = context.instrument.channelCount();
    const auto measured = retrieval::ChannelCurrents(context.instrument, row.Channel_Voltage, calibration);
    if (auto fault = retrieval::setUpInstrument(vmet, row, calibration, context.location, context.instrument,
                                                context.tables)) {
        return *fault;
    }
    if (!retrieval::IsUsableRow(measured, vmet.setup.Current_threshold, elv)) return std::nullopt;
    if (auto fault = retrieval::channelBandResponsivity(vmet.setup, vmet.inputs.Temperature, unitFactors(calibration),
                                                        context.tables.Responsivity)) {
        return *fault;
    }

    // The fixed absorbers and scatterers as the spectrum solver runs them.
    retrieval::fixedAbsorbersAndScatterers(vmet.setup, processed, atmosphericData, vmet.inputs, vmet.results);

    const auto ozoneChannel = static_cast<std::size_t>(vmet.setup.Ozone_channel_index);
    const double withoutOzone = retrieval::ModelledChannelCurrent(vmet, ozoneChannel);

    const auto ozone = climatologicalOzone(atmosphericData, processed.Timestamp.Month());
    if (!ozone) return records::Error{"the reference tables hold no ozone climatology for the site"};
    LangleyPoint point;
    point.ozoneAirmass = atmosphere::calculateAirmass(atmosphere::Constituent::O3, elv, kDirect);
    atmosphere::CalculateOzoneTemperature(vmet.inputs, atmosphericData, vmet.results);
    atmosphere::ozoneAbsorption(*ozone, point.ozoneAirmass, vmet.setup, atmosphericData, vmet.results);

    point.timestamp = processed.Timestamp;
    point.morning = processed.Azimuth < 180;  // azimuth eastward from north: east of the meridian
    point.aerosolAirmass = aerosolAirmass;
    point.waterAirmass = atmosphere::calculateAirmass(atmosphere::Constituent::H2O, elv, kDirect);
    point.logRatio.resize(channels);
    std::vector<double> known(channels);
    for (std::size_t k = 0; k < channels; ++k) {
        known[k] = retrieval::ModelledChannelCurrent(vmet, k);
        const double model = k == ozoneChannel ? withoutOzone : known[k];
        point.logRatio[k] = std::log(measured[k] / model);
    }
    point.ozoneDepth = -std::log(known[ozoneChannel] / withoutOzone) / point.ozoneAirmass;

    point.waterDepth.assign(channels, std::vector<double>(std::size(kWaterGridCm)));
    for (std::size_t j = 0; j < std::size(kWaterGridCm); ++j) {
        atmosphere::WaterVapourAbsorption(atmosphericData.Abs_h2o, elv, kWaterGridCm[j], false, vmet.setup,
                                          vmet.inputs, vmet.results);
        for (std::size_t k = 0; k < channels; ++k) {
            point.waterDepth[k][j] = -std::log(retrieval::ModelledChannelCurrent(vmet, k) / known[k]);
        }
    }
    return point;
}

}  // namespace langley
