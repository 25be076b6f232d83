// Time of one usable row, the way the batch handles it: the row's check and
// the row driver (solar position, instrument set-up, the whole spectrum solver
// and the broadband integration) and then its spectrum file, written into a
// scratch folder. The rows are simulated with the instrument simulator at
// Golden, Colorado, on 15 June 2021 at 10:30 (elevation about 55 degrees,
// AOD(500) 0.1, 320 DU, 1.4 cm of water), for the direct SN120 and the
// nine-channel global SN1012. Also the time of LoadData, the start-up read
// of the demonstration atmParam.data, and of one evaluation of the clear-sky
// model.
//
// Figures: build with -DCMAKE_BUILD_TYPE=Release and run
//   build/bin/quillon_bench --benchmark_filter='Row|LoadData'
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "forward_model/clear_sky.h"
#include "forward_simulation.h"
#include "outputs/spectrum_file.h"
#include "reference_data/reference_data.h"
#include "retrieval/row_processing.h"
#include "support/demo_reference_tables.h"
#include "support/scratch_folder.h"
#include "varomet-sim/closure_cases.h"

namespace {

// The closure tests' station at Golden: the direct SN120 and the
// nine-channel global SN1012.
using closure::kSite;
using closure::directCalibration;
using closure::globalCalibration;

// The raw row the instrument logs under the benchmark's atmosphere.
bool simulatedRow(benchmark::State& state, const testsupport::DemoRowContext& context, records::RawData& raw) {
    varometsim::Truth truth;
    truth.timestamp = records::DateTime::FromFields(2021, 6, 15, 10, 30, 0);
    truth.timezone = -7;
    truth.pressure = 83.2;
    truth.temperature = 20;
    truth.aod500 = 0.1;
    truth.angstrom = 1.35;
    truth.ozone = 320;
    truth.water = 1.4;
    auto simulated = varometsim::SimulateRow(truth, context.row);
    if (auto* e = std::get_if<records::Error>(&simulated)) {
        state.SkipWithError(e->text.c_str());
        return false;
    }
    auto& row = std::get<varometsim::SimulatedRow>(simulated);
    row.raw.Channel_Voltage = varometsim::VoltagesFromCurrents(row.currents, context.calibration, context.instrument);
    raw = row.raw;
    return true;
}

using RowDriver = retrieval::RowOutcome (*)(const raw_input::CheckedRow&, const forward_model::RowContext&,
                                            records::ProcessedData&);

void usableRow(benchmark::State& state, const records::Calibration& cal, RowDriver driver) {
    const testsupport::DemoRowContext context(cal, kSite);
    records::RawData raw;
    if (!simulatedRow(state, context, raw)) return;
    const testsupport::ScratchFolder scratch;
    for (auto _ : state) {
        records::ProcessedData pd;
        const auto row = raw_input::CheckRawRow(raw, context.instrument.kind);
        const auto out = driver(row, context.row, pd);
        if (!out.available || out.error) {
            state.SkipWithError("the simulated row gave no spectrum");
            return;
        }
        if (auto fault = outputs::StoreSpectrumDataIn(scratch.path(), pd, context.instrument)) {
            state.SkipWithError(fault->text.c_str());
            return;
        }
    }
}

void BM_DirectRow(benchmark::State& state) {
    usableRow(state, directCalibration(), retrieval::ProcessDirectRawData);
}
BENCHMARK(BM_DirectRow)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_GlobalRow(benchmark::State& state) {
    usableRow(state, globalCalibration(), retrieval::ProcessGlobalRawData);
}
BENCHMARK(BM_GlobalRow)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

// One evaluation of the clear-sky model (forward_model::ClearSkyModel) for the
// benchmark's atmosphere, on an instrument row set up once, as the Langley
// calibration asks it several times per row.
void clearSky(benchmark::State& state, const records::Calibration& cal) {
    const testsupport::DemoRowContext context(cal, kSite);
    auto setUp = forward_model::SetUpInstrumentRow(context.row, 0);
    if (auto* fault = std::get_if<records::Error>(&setUp)) {
        state.SkipWithError(fault->text.c_str());
        return;
    }
    forward_model::AtmosphereState atmosphere;
    atmosphere.aerosol = forward_model::AngstromAerosol{0.1, 1.35};
    atmosphere.ozoneAtmCm = 0.32;
    atmosphere.waterCm = 1.4;
    atmosphere.pressureKpa = 83.2;
    atmosphere.temperatureC = 20;
    const forward_model::Geometry sun{55, 1.016};
    for (auto _ : state) {
        auto sky = forward_model::ClearSkyModel(atmosphere, sun, std::get<forward_model::InstrumentRow>(setUp),
                                                forward_model::AirMassLaw::InstrumentKind);
        benchmark::DoNotOptimize(sky);
    }
}

void BM_ClearSkyDirect(benchmark::State& state) { clearSky(state, directCalibration()); }
BENCHMARK(BM_ClearSkyDirect)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_ClearSkyGlobal(benchmark::State& state) { clearSky(state, globalCalibration()); }
BENCHMARK(BM_ClearSkyGlobal)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_LoadData(benchmark::State& state) {
    const auto& file = testsupport::DemoReferenceData();
    for (auto _ : state) {
        auto loaded = reference_data::LoadDataFrom(file, {kSite.Latitude}, {kSite.Longitude});
        if (auto* fault = std::get_if<records::Error>(&loaded)) {
            state.SkipWithError(fault->text.c_str());
            return;
        }
    }
}
BENCHMARK(BM_LoadData)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace
