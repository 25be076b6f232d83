/*
 * Judges one raw row by fixed physical limits, fills in an inside temperature read as 0 and blanks
 * an implausible row with -1. The limits are tested on the values as they came in, so a
 * substituted temperature is judged only when the test is run again.
 */
#include "raw_input/raw_validation.h"

#include <utility>

#include "instrument/instrument.h"

namespace raw_input {

namespace {

constexpr double kMinTemperature = -49;    // degC, inclusive
constexpr double kMaxTemperature = 65;     // degC, inclusive

bool voltageImplausible(double v) { return v < 0 || v > kMaxChannelVoltage; }

bool temperatureImplausible(double t) { return t < kMinTemperature || t > kMaxTemperature; }

}  // namespace

bool RawDataValidation(records::RawData& rawdata, records::InstrumentKind kind) {
    bool implausible = rawdata.Pressure <= kMinPlausiblePressure || rawdata.Pressure >= kMaxPlausiblePressure ||
                       temperatureImplausible(rawdata.Internal_Temperature) ||
                       temperatureImplausible(rawdata.External_Temperature);
    // convertRow turns a blank field into -1, so one blank voltage marks the whole row, while a
    // blank temperature passes as -1 degC.
    for (const double v : rawdata.Channel_Voltage) {
        if (voltageImplausible(v)) implausible = true;
    }

    if (rawdata.Internal_Temperature == 0) {
        rawdata.Internal_Temperature =
            rawdata.External_Temperature + instrument::RawFileLayoutOf(kind).insideTemperatureExcess;
    }

    // Humidities, time zone and timestamp keep their values.
    if (implausible) {
        rawdata.Internal_Temperature = -1;
        rawdata.External_Temperature = -1;
        rawdata.Pressure = -1;
        for (double& v : rawdata.Channel_Voltage) v = -1;
    }
    return implausible;
}

CheckedRow CheckRawRow(records::RawData rawdata, records::InstrumentKind kind) {
    CheckedRow checked{std::move(rawdata), false};
    // A direct row with 0 inside and 64 degC outside passes here and leaves with 65.5092 inside,
    // which the second run marks.
    checked.implausible = RawDataValidation(checked.row, kind);
    // An implausible row is all -1 already; a plausible one may hold a
    // substituted inside temperature, which the second run tests.
    if (!checked.implausible) checked.implausible = RawDataValidation(checked.row, kind);
    return checked;
}

}  // namespace raw_input
