#include "raw_input/raw_validation.h"

namespace raw_input {

namespace {

constexpr double kMinPressure = 30;        // kPa, exclusive
constexpr double kMaxPressure = 110;       // kPa, exclusive
constexpr double kMinTemperature = -49;    // degC, inclusive
constexpr double kMaxTemperature = 65;     // degC, inclusive
constexpr double kDirectInsideExcess = 1.5092;  // degC above ambient, direct instrument
constexpr double kGlobalInsideExcess = 1.9925;  // degC above ambient, global instrument
constexpr std::size_t kDirectVoltages = 6;

bool temperatureImplausible(double t) { return t < kMinTemperature || t > kMaxTemperature; }

}  // namespace

bool RawDataValidation(records::RawData& rawdata) {
    bool implausible = rawdata.Pressure <= kMinPressure || rawdata.Pressure >= kMaxPressure ||
                       temperatureImplausible(rawdata.Internal_Temperature) ||
                       temperatureImplausible(rawdata.External_Temperature);
    for (const double v : rawdata.Channel_Voltage) {
        if (v < 0) implausible = true;
    }

    if (rawdata.Internal_Temperature == 0) {
        const double excess =
            rawdata.Channel_Voltage.size() <= kDirectVoltages ? kDirectInsideExcess : kGlobalInsideExcess;
        rawdata.Internal_Temperature = rawdata.External_Temperature + excess;
    }

    if (implausible) {
        rawdata.Internal_Temperature = -1;
        rawdata.External_Temperature = -1;
        rawdata.Pressure = -1;
        for (double& v : rawdata.Channel_Voltage) v = -1;
    }
    return implausible;
}

}  // namespace raw_input
