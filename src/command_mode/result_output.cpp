/*
 * Formats the solved record as one comma-separated result line and delivers it to standard output,
 * to a spectrum file, or both. Both line builders start from the shared columns of lineStart and
 * append their own in a fixed order, so readers can rely on column positions. The two writers
 * treat the output path differently: the direct one prints its line only when the path is "-1",
 * while the global one prints after any successful file step.
 */
#include "command_mode/result_output.h"

#include <cstdio>
#include <initializer_list>

#include "outputs/number_format.h"
#include "outputs/spectrum_file.h"
#include "outputs/summary_table.h"

namespace command_mode {

namespace {

using outputs::ElementOrMinusOne;
using outputs::FormatFixed;

constexpr const char* kNoFile = "-1";
constexpr std::size_t kDirectCurrents = 6;
constexpr std::size_t kGlobalCurrents = 9;

// The comma goes in front, so the line must already hold its first column, which lineStart fills
// with the timestamp.
void appendFixed(std::string& line, double value, int decimals) {
    line += ',';
    line += FormatFixed(value, decimals);
}

// Flushed at once so that a program reading the output through a pipe gets the line without
// waiting for the buffer to fill.
void printLine(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::string lineStart(const records::ProcessedData& p) {
    std::string line = p.Timestamp.Format();
    appendFixed(line, p.Timezone, 1);
    appendFixed(line, p.Elevation, 3);
    appendFixed(line, p.Azimuth, 3);
    appendFixed(line, p.External_Temperature, 2);
    appendFixed(line, p.Pressure, 2);
    return line;
}

}  // namespace

std::string DirectResultLine(const records::ProcessedData& p, bool spectrumAvailable) {
    // Unlike the batch summary: no air mass, no serial-119 ozone correction,
    // AOD in fixed point, and DNI, O3 and H2O -1 without a spectrum.
    const double dni = spectrumAvailable ? p.Irr_4000 : -1;
    // The unit conversion is applied only to a real result; the -1 mark is printed unconverted, as
    // "-1" for ozone and "-1.00" for water.
    const double o3 = spectrumAvailable ? outputs::OzoneDU(p.O3) : -1;
    const double h2o = spectrumAvailable ? outputs::WaterMm(p.H2o) : -1;
    std::string line = lineStart(p);
    appendFixed(line, p.Internal_Temperature, 2);
    appendFixed(line, p.Internal_Humidity, 1);
    appendFixed(line, dni, 2);
    appendFixed(line, o3, 0);
    appendFixed(line, h2o, 2);
    for (double aod : outputs::SummaryAod(p, spectrumAvailable)) appendFixed(line, aod, 4);
    // Looping over a fixed count rather than the vector's size keeps the number of columns the
    // same for any record.
    for (std::size_t i = 0; i < kDirectCurrents; ++i) appendFixed(line, ElementOrMinusOne(p.Channel_Current, i), 3);
    return line;
}

// Takes no spectrum flag, so the irradiance column shows whatever the record holds. Inside
// humidity has two decimals and the currents six here, against one and three in the direct line.
std::string GlobalResultLine(const records::ProcessedData& p) {
    std::string line = lineStart(p);
    appendFixed(line, p.External_Humidity, 1);
    appendFixed(line, p.Internal_Temperature, 2);
    appendFixed(line, p.Internal_Humidity, 2);
    appendFixed(line, p.Irr_4000, 2);
    for (std::size_t i = 0; i < kGlobalCurrents; ++i) appendFixed(line, ElementOrMinusOne(p.Channel_Current, i), 6);
    return line;
}

records::MaybeError WriteDirectoutput(const records::ProcessedData& processedData, bool spectrumAvailable,
                                        const std::string& output_file) {
    // With a file path but no spectrum, neither a file nor a line is written and the call still
    // succeeds.
    if (spectrumAvailable && output_file != kNoFile) {
        // Command mode writes the four direct columns for every direct
        // instrument, serial 145 included.
        if (auto error = outputs::WriteSpectrumFile(output_file, processedData,
                                                               outputs::SpectrumColumns::Direct)) {
            return error;
        }
    }
    if (output_file == kNoFile) printLine(DirectResultLine(processedData, spectrumAvailable));
    return std::nullopt;
}

records::MaybeError WriteGlobaloutput(const records::ProcessedData& processedData, bool spectrumAvailable,
                                        const std::string& output_file) {
    if (spectrumAvailable && output_file != kNoFile) {
        if (auto error = outputs::WriteSpectrumFile(output_file, processedData,
                                                               outputs::SpectrumColumns::Global)) {
            return error;
        }
    }
    // Reached with or without a spectrum and for any output path; only a failed spectrum file
    // returns earlier and leaves the line unprinted.
    printLine(GlobalResultLine(processedData));
    return std::nullopt;
}

}  // namespace command_mode
