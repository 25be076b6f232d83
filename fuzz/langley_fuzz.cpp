// varomet-langley from the raw rows it reads to its outputs: the input is a
// direct instrument's raw data file, read as the tool reads it
// (raw_file_input.h); each row
// becomes a Langley point whose numbers come straight from the row (its
// voltages as the log ratios, its pressure as the air mass; the physical
// model is left out, so that any number, huge, tiny or equal, reaches the
// regressions), and the half-days are calibrated, written as the history and
// drawn as the plot script. Nothing may crash or trip the sanitizers, and
// the script never holds a backquote.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "calibration_history.h"
#include "langley_calibration.h"
#include "langley_plots.h"
#include "memory_file.h"
#include "message_check.h"
#include "raw_file_input.h"

namespace {

// A direct instrument's six channels: aerosol, ozone at 610 nm, water at 940 nm.
langley::ChannelRoles roles() {
    langley::ChannelRoles r;
    r.wavelengths = {412, 500, 610, 675, 870, 940};
    r.ozone = 2;
    r.water = 5;
    r.ozoneBelow = 1;
    r.ozoneAbove = 3;
    r.aerosol = {0, 1, 3, 4};
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::MemoryFile file(data, size);
    auto rows = langley::ReadRawFile(file.path());
    if (rows.error) fuzz::CheckMessage(rows.error->text);
    static const langley::ChannelRoles r = roles();
    std::vector<langley::LangleyPoint> points;
    for (const auto& row : rows.rows) {
        if (row.Channel_Voltage.size() != r.wavelengths.size()) continue;
        langley::LangleyPoint p;
        p.timestamp = row.Timestamps;
        p.morning = row.Timestamps.Hour() < 12;
        p.aerosolAirmass = row.Pressure;
        p.ozoneAirmass = row.Pressure;
        p.waterAirmass = row.External_Temperature;
        p.logRatio = row.Channel_Voltage;
        p.ozoneDepth = row.External_Humidity;
        p.waterDepth.assign(r.wavelengths.size(), std::vector<double>(std::size(langley::kWaterGridCm)));
        for (std::size_t k = 0; k < r.wavelengths.size(); ++k)
            for (std::size_t j = 0; j < std::size(langley::kWaterGridCm); ++j)
                p.waterDepth[k][j] = row.Internal_Temperature * langley::kWaterGridCm[j];
        points.push_back(std::move(p));
    }
    const auto days = langley::CalibrateHalfDays(std::move(points), r, langley::ObjectiveCriteria{});
    (void)langley::HistoryCsv(days);
    if (langley::PlotScript(days).script.find('`') != std::string::npos) std::abort();
    return 0;
}
