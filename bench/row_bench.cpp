// Time of one usable direct row through ProcessDirectRawData on the
// demonstration reference tables: validation, solar position, instrument
// set-up, the whole spectrum solver and the broadband integration.
#include <benchmark/benchmark.h>

#include "spectrumGenerator/reference_data.h"
#include "spectrumGenerator/row_processing.h"
#include "support/demo_reference_data.h"

namespace {

void BM_DirectRow(benchmark::State& state) {
    const variables::GeoLocation site{39.74, -105.18, 1650, 0};
    if (auto fault = spectrumGenerator::LoadDataFrom(testsupport::DemoReferenceData(), {site.Latitude},
                                                     {site.Longitude})) {
        state.SkipWithError(fault->text.c_str());
        return;
    }
    variables::Calibration cal;
    cal.SerialNumber = 120;
    cal.AdcSlope = 1;
    cal.It1CalibrationFactor = 1;
    cal.ReferenceTemperature = 25;
    cal.TempCoefficients = {0, 0, 0, 0, 0, 0};
    cal.CalibrationFactors = {1, 1, 1, 1, 1, 1};
    variables::RawData raw;
    raw.Timestamps = variables::DateTime::FromFields(2021, 6, 15, 10, 30, 0);
    raw.Timezone = -7;
    raw.Pressure = 83;
    raw.External_Temperature = 20;
    raw.Internal_Temperature = 25;
    raw.External_Humidity = 20;
    raw.Channel_Voltage = {520, 610, 700, 720, 690, 300};
    variables::ProcessedData pd;
    for (auto _ : state) {
        variables::RawData row = raw;
        const auto out = spectrumGenerator::ProcessDirectRawData(row, cal, site, pd, 0);
        benchmark::DoNotOptimize(out.available);
    }
}
BENCHMARK(BM_DirectRow)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace
