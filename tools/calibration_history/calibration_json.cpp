/*
 * Renders a calibration as JSON text with a single format string, in which doubled braces stand
 * for literal ones and the arguments must follow the order of the keys. A plain {} prints a double
 * in the shortest form that reads back unchanged.
 */
#include "calibration_history/calibration_json.h"

#include <fmt/format.h>

namespace calibration_history {

std::string CalibrationJson(const records::Calibration& cal) {
    const auto list = [](const std::vector<double>& v) { return fmt::format("[{}]", fmt::join(v, ", ")); };
    const auto& d = cal.Date;
    return fmt::format(
        "{{\n  \"SerialNumber\": {},\n  \"Date\": \"{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z\",\n  \"AdcSlope\": {},\n"
        "  \"AdcIntercept\": {},\n  \"It1CalibrationFactor\": {},\n  \"ReferenceTemperature\": {},\n"
        "  \"TempCoefficients\": {},\n  \"CalibrationFactors\": {}\n}}\n",
        cal.SerialNumber, d.Year(), d.Month(), d.Day(), d.Hour(), d.Minute(), d.Second(), cal.AdcSlope,
        cal.AdcIntercept, cal.It1CalibrationFactor, cal.ReferenceTemperature, list(cal.TempCoefficients),
        list(cal.CalibrationFactors));
}

}  // namespace calibration_history
