/*
 * Turns one raw row into a point for the Langley regressions: per channel the log of the measured
 * current over a modelled current with every factor 1, and the modelled ozone and water depths
 * that the regressions need. A row first passes the plausibility check and solar geometry, then
 * the tests on elevation, air mass and usability, and only then is the atmosphere modelled. A row
 * that fails a test gives an empty result, while a fault in the set-up, the tables or the model
 * gives an error. The channel roles come from the same instrument set-up that the forward model
 * uses, so both agree on which channel is ozone and which is water.
 */
#include "langley_point.h"

#include <cmath>
#include <iterator>
#include <string>

#include "forward_model/channel_currents.h"
#include "forward_model/clear_sky.h"
#include "forward_model/row_start.h"
#include "raw_input/raw_validation.h"
#include "records/vmet.h"
#include "reference_data/reference_data.h"

namespace langley {

namespace {

// Dobson units per atm-cm: a table value of 300 becomes a column of 0.3 atm-cm.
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
    // Months count from 1, so December reads index 11. The emptiness test has to come first, since
    // table[0] is read for the upper bound.
    if (table.empty() || month < 1 || static_cast<std::size_t>(month) > table[0].size()) return std::nullopt;
    return table[0][static_cast<std::size_t>(month - 1)] / kDobsonPerAtmCm;
}

// The point's ratios and depths from the measured currents and the model's
// currents of the known atmosphere (Rayleigh, mixed and trace gases at the
// row's pressure and temperature, no aerosol), without and with the ozone
// column (atm-cm) and the water columns.
void knownAtmosphere(const forward_model::ClearSkyMoment& known, double ozone, std::size_t ozoneChannel,
                     const std::vector<double>& measured, LangleyPoint& point) {
    const std::size_t channels = measured.size();
    // The ozone channel is compared with a model without ozone, so its ozone stays in the ratio
    // and is fitted as part of the slope. The other channels have the climatological ozone divided
    // out.
    const double withoutOzone = known.With(0, std::nullopt).currents[ozoneChannel];
    const std::vector<double> withOzone = known.With(ozone, std::nullopt).currents;
    point.logRatio.resize(channels);
    for (std::size_t k = 0; k < channels; ++k) {
        const double model = k == ozoneChannel ? withoutOzone : withOzone[k];
        point.logRatio[k] = std::log(measured[k] / model);
    }
    // The ratio of the two currents gives the depth along the slant path; dividing by the ozone
    // air mass makes it vertical. A ratio of 0.9 at air mass 2 gives 0.105 / 2 = 0.053.
    point.ozoneDepth = -std::log(withOzone[ozoneChannel] / withoutOzone) / point.ozoneAirmass;

    // Indexed by channel, then by grid column. Unlike the ozone depth these stay slant depths, not
    // divided by an air mass, so the regressions can add them to a log ratio directly.
    point.waterDepth.assign(channels, std::vector<double>(std::size(kWaterGridCm)));
    for (std::size_t j = 0; j < std::size(kWaterGridCm); ++j) {
        // The wet model keeps the same ozone as the one it is divided by, so the ratio holds the
        // effect of water alone; a ratio of 0.95 gives a depth of 0.051.
        const std::vector<double> wet = known.With(ozone, kWaterGridCm[j]).currents;
        for (std::size_t k = 0; k < channels; ++k) point.waterDepth[k][j] = -std::log(wet[k] / withOzone[k]);
    }
}

}  // namespace

std::variant<ChannelRoles, records::Error> ChannelRolesOf(const forward_model::RowContext& context) {
    // Refused before any set-up, because the points are computed with the direct-beam air masses
    // and plausibility limits throughout.
    if (context.instrument.kind != kDirect) {
        return records::Error{"serial " + std::to_string(context.instrument.serial) +
                                " is a global instrument; Langley calibration needs the direct beam"};
    }
    // The processing's own classification, from the instrument's set-up.
    records::Vmet vmet;
    vmet.inputs.R = 1;
    if (auto fault = forward_model::SetUpInstrumentFor(vmet, 0, context.location, context.instrument,
                                                       context.tables)) {
        return *fault;
    }
    ChannelRoles roles;
    roles.wavelengths.assign(vmet.setup.Channels.begin(), vmet.setup.Channels.end());
    roles.ozone = static_cast<std::size_t>(vmet.setup.Ozone_channel_index);
    roles.water = static_cast<std::size_t>(vmet.setup.Water_vapour_channel_index);
    roles.ozoneBelow = static_cast<std::size_t>(vmet.setup.Aerosols_channel_ozone_index_1);
    roles.ozoneAbove = static_cast<std::size_t>(vmet.setup.Aerosols_channel_ozone_index_2);
    // All channels but ozone and water count as aerosol, in channel order. The order matters: the
    // water-vapour regression extrapolates from the last two accepted entries of this list.
    for (std::size_t k = 0; k < roles.wavelengths.size(); ++k) {
        if (k != roles.ozone && k != roles.water) roles.aerosol.push_back(k);
    }
    return roles;
}

std::variant<std::optional<LangleyPoint>, records::Error> LangleyPointOf(const records::RawData& raw,
                                                                           const forward_model::RowContext& context,
                                                                           const AirMassRange& range) {
    // The row drivers' own start: the batch's plausibility check, solar position, R.
    const raw_input::CheckedRow checked = raw_input::CheckRawRow(raw, context.instrument.kind);
    const records::RawData& row = checked.row;
    const forward_model::StartedRow started = forward_model::StartRow(checked, context);
    const double elv = started.geometry.elevationDeg;
    // Written as a negated comparison so that an elevation that is NaN is dropped as well; the
    // air-mass test below does the same, with both ends of the range included.
    if (!(elv >= 0)) return std::nullopt;
    const forward_model::AirMasses airMasses = forward_model::AirMassesAt(elv, kDirect);
    if (!(airMasses.aerosol >= range.low && airMasses.aerosol <= range.high)) return std::nullopt;

    // The measured currents are formed with the instrument's real calibration; only the model
    // below gets the copy with unit factors. Mixing the two up would change what the intercept
    // means.
    const auto measured = forward_model::ChannelCurrents(context.instrument, row.Channel_Voltage, context.calibration);
    if (!forward_model::IsUsableRow(measured, context.instrument.currentThreshold, elv)) return std::nullopt;
    // The model's band sums at factor 1.
    const records::Calibration unit = unitFactors(context.calibration);
    const forward_model::RowContext unitContext{context.instrument, context.tables, unit, context.location,
                                               context.currentVMET};
    auto setUp = forward_model::SetUpInstrumentRow(
        unitContext, forward_model::DetectorTemperature(context.instrument.temperatureLaw, row, unit));
    if (auto* fault = std::get_if<records::Error>(&setUp)) return *fault;
    // The month comes from the processed row's timestamp. A missing climatology is an error and
    // not a skipped row, since it is the tables that lack it, whatever the row's own quality.
    const auto ozone = climatologicalOzone(context.tables.atmosphericData, started.processed.Timestamp.Month());
    if (!ozone) return records::Error{"the reference tables hold no ozone climatology for the site"};

    const auto& instrumentRow = std::get<forward_model::InstrumentRow>(setUp);
    // Only the row's pressure and temperature are set here; ozone and water columns are supplied
    // later, call by call, through With.
    forward_model::AtmosphereState atmosphere;
    atmosphere.pressureKpa = started.processed.Pressure;
    atmosphere.temperatureC = started.processed.External_Temperature;
    // Built once per row and then evaluated for several columns: without ozone, with ozone, and
    // with each water column of the grid.
    auto known = forward_model::ClearSkyMoment::Of(atmosphere, started.geometry, instrumentRow,
                                                   forward_model::AirMassLaw::InstrumentKind);
    if (auto* fault = std::get_if<records::Error>(&known)) return *fault;

    LangleyPoint point;
    point.timestamp = started.processed.Timestamp;
    // An azimuth of 95 is morning and 250 afternoon; exactly 180 counts as afternoon. Together
    // with the date this flag decides which half-day the point is grouped into.
    point.morning = started.processed.Azimuth < 180;  // azimuth eastward from north: east of the meridian
    point.aerosolAirmass = airMasses.aerosol;
    // Has to be set before knownAtmosphere runs, which divides by it to get the vertical ozone
    // depth.
    point.ozoneAirmass = airMasses.ozone;
    point.waterAirmass = airMasses.water;
    knownAtmosphere(std::get<forward_model::ClearSkyMoment>(known), *ozone,
                    static_cast<std::size_t>(instrumentRow.vmet.setup.Ozone_channel_index), measured, point);
    return point;
}

}  // namespace langley
