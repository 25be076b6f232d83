// An installed quillon in a scratch folder: the program copied beside its
// inputs (settings, calibration, demonstration atmParam.data, raw files), run
// the way a user runs it, with helpers to read what it printed and wrote.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <future>
#include "support/std_regex.h"
#include <string>
#include <utility>
#include <vector>

#include "support/demo_reference_data.h"
#include "support/logger_lines.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"

namespace e2e {

// A site in Idaho (UTC-8 rows): the sun is high at local noon in June and
// below the horizon at 02:00.
inline const std::string kSettings =
    "Altitude <1650> m\nLongitude <-116.5> degrees\nLatitude <47.25> degrees\nAutoMode <1>\n";

inline const std::string kDirectHeader =
    "Timestamp, Time zone (hr), Ambient temperature (C), Ambient pressure (kPa), Inside temperature (C), "
    "Humidity (%), V1 (mV), V2 (mV), V3 (mV), V4 (mV), V5 (mV), V6 (mV)";
inline const std::string kGlobalHeader =
    "Timestamp, Time zone (hr), Ambient temperature (C), Ambient pressure (kPa), Ambient humidity (%), "
    "Internal temperature (C), Internal humidity (%), C1, C2, C3, C4, C5, C6, C7, C8, C9";

// A calibration with unit ADC slope, so that a channel's current is V / 75
// (direct) and the calibration factors leave the currents as they are.
inline std::string calibrationJson(int serial) {
    const int channels = serial < 1000 ? 6 : (serial <= 1007 ? 7 : 9);
    std::string zeros, ones;
    for (int i = 0; i < channels; ++i) {
        zeros += std::string(i ? ", " : "") + "0";
        ones += std::string(i ? ", " : "") + "1";
    }
    return "{\"SerialNumber\": " + std::to_string(serial) +
           ", \"Date\": \"2021-03-15T00:00:00Z\", \"AdcSlope\": 1, \"AdcIntercept\": 0, \"It1CalibrationFactor\": 1, "
           "\"ReferenceTemperature\": 25, \"TempCoefficients\": [" + zeros + "], \"CalibrationFactors\": [" + ones +
           "]}";
}

inline std::string calibrationName(int serial) { return "VMET_Calibration_SN" + std::to_string(serial) + ".json"; }

// quillon with user_settings.ini, atmParam.data and, for a serial other than
// 0, the instrument's calibration file, plus the given files.
struct Installation {
    testsupport::ScratchFolder scratch;
    std::filesystem::path folder = scratch.path();
    std::filesystem::path program = folder / "quillon";

    explicit Installation(int serial, const std::vector<std::pair<std::string, std::string>>& files = {},
                          const std::string& settings = kSettings) {
        std::filesystem::copy_file(QUILLON_PROGRAM, program);
        std::filesystem::copy_file(testsupport::DemoReferenceData(), folder / "atmParam.data");
        scratch.Write("user_settings.ini", settings);
        if (serial != 0) scratch.Write(calibrationName(serial), calibrationJson(serial));
        for (const auto& [name, content] : files) scratch.Write(name, content);
    }

    bool Exists(const std::string& relative) const { return std::filesystem::exists(folder / relative); }
    std::string Read(const std::string& relative) const { return scratch.Read(relative); }

    // Names of the regular files below folder/relative, in byte order.
    std::vector<std::string> Files(const std::string& relative) const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : std::filesystem::recursive_directory_iterator(folder / relative, ec)) {
            if (e.is_regular_file()) names.push_back(std::filesystem::relative(e.path(), folder / relative).string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

struct Run {
    std::vector<std::string> args;
    std::string input;
    std::vector<std::string> environment;  // "NAME=value"
};

// Runs each installation's program concurrently (the runs that pause share
// their 5 seconds); results in the same order.
inline std::vector<testsupport::ProgramRun> runAll(const std::vector<const Installation*>& installs,
                                                   const std::vector<Run>& runs = {}) {
    std::vector<std::future<testsupport::ProgramRun>> futures;
    for (std::size_t i = 0; i < installs.size(); ++i) {
        const Run run = i < runs.size() ? runs[i] : Run{};
        futures.push_back(std::async(std::launch::async, [install = installs[i], run] {
            return testsupport::RunProgram(install->program, run.args, install->folder, run.input, run.environment);
        }));
    }
    std::vector<testsupport::ProgramRun> results;
    for (auto& f : futures) results.push_back(f.get());
    return results;
}

// A written number that is neither -1 (not available) nor NaN or infinite.
inline bool isAvailableNumber(const std::string& text) {
    const double v = std::strtod(text.c_str(), nullptr);
    return std::isfinite(v) && v != -1;
}

// "%.3E": one digit, point, three decimals, E, signed two- or three-digit exponent.
inline const std::regex kE3(R"(-?\d\.\d{3}E[+-]\d{2,3})");

}  // namespace e2e
