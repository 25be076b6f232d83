// One usable row's instrument set-up and fixed part of the atmosphere:
// initVMET, the channel classification, the band responsivities, Rayleigh,
// mixed and trace gases, on synthetic tables of full size.
#include <benchmark/benchmark.h>

#include "atmosphere/mixed_gases.h"
#include "atmosphere/rayleigh.h"
#include "atmosphere/trace_gases.h"
#include "forward_model/band_responsivity.h"
#include "forward_model/fixed_atmosphere.h"
#include "forward_model/instrument_config.h"
#include "records/constants.h"
#include "records/vmet.h"
#include "support/synthetic_tables.h"

namespace {

constexpr double kPressureKpa = 96.25875;  // 0.95 of the standard atmosphere

struct Fixture {
    records::Data data = testsupport::SyntheticFilterData();
    records::Filter filters = testsupport::FilterViews(data);
    records::Responses responses = testsupport::ResponsesOf(data);
    records::AtmosphericData atm = testsupport::SyntheticAtmosphericData(1e-22);
    records::Calibration cal;

    Fixture() {
        cal.CalibrationFactors.assign(6, 1);
        cal.TempCoefficients.assign(6, 0.1);
    }

    records::Vmet configured() const {
        records::Vmet v;
        v.inputs.R = 0.99;
        v.setup.Si_responsivity = &responses.Si_responsivity_BPW20RF;
        forward_model::configureInstrument(v, instrument::DescribeInstrument(120), filters);
        v.inputs.Temperature = 5;
        v.inputs.PressureRatio = kPressureKpa / records::kStandardPressureKpa;
        v.inputs.TemperatureRatio = (20 + records::kIcePointKelvin) / records::kIcePointKelvin;
        v.inputs.TemperatureKelvin = 20 + records::kIcePointKelvin;
        return v;
    }
};

const Fixture& fixture() {
    static const Fixture f;
    return f;
}

void BM_InitVmet(benchmark::State& state) {
    const Fixture& f = fixture();
    const records::Vmet configured = f.configured();
    for (auto _ : state) {
        records::Vmet v = configured;
        forward_model::initVMET(v, f.atm.Am0_ref);
        forward_model::determineAerosolsChannelIndice(v);
        benchmark::DoNotOptimize(v.inputs.Am0.data());
    }
}
BENCHMARK(BM_InitVmet);

void BM_Rayleigh(benchmark::State& state) {
    const Fixture& f = fixture();
    records::Vmet v = f.configured();
    forward_model::initVMET(v, f.atm.Am0_ref);
    for (auto _ : state) {
        atmosphere::RayleighScattering(v.results.Wavelength_array, v.inputs.PressureRatio, 35, v.setup.Product_type,
                                       v.results);
        benchmark::DoNotOptimize(v.results.Rayleigh_transmission.data());
    }
}
BENCHMARK(BM_Rayleigh);

void BM_MixedGases(benchmark::State& state) {
    const Fixture& f = fixture();
    records::Vmet v = f.configured();
    forward_model::initVMET(v, f.atm.Am0_ref);
    for (auto _ : state) {
        atmosphere::MixedGasesAbsorption(atmosphere::Beam::Direct, v.setup, v.inputs, f.atm, 35, v.results);
        benchmark::DoNotOptimize(v.results.Mixed_gases_transmission.data());
    }
}
BENCHMARK(BM_MixedGases);

void BM_TraceGases(benchmark::State& state) {
    const Fixture& f = fixture();
    records::Vmet v = f.configured();
    forward_model::initVMET(v, f.atm.Am0_ref);
    for (auto _ : state) {
        atmosphere::TraceGasesAbsorption(atmosphere::Beam::Direct, v.setup, v.inputs, f.atm, 35, v.results);
        benchmark::DoNotOptimize(v.results.Trace_gases_transmission.data());
    }
}
BENCHMARK(BM_TraceGases);

// The whole fixed part of one direct row, from a freshly configured record.
void BM_FixedAtmosphereRow(benchmark::State& state) {
    const Fixture& f = fixture();
    const records::Vmet configured = f.configured();
    for (auto _ : state) {
        records::Vmet v = configured;
        forward_model::initVMET(v, f.atm.Am0_ref);
        forward_model::determineAerosolsChannelIndice(v);
        forward_model::channelBandResponsivity(v.setup, v.inputs.Temperature, f.cal, f.responses);
        forward_model::FixedAbsorbersAndScatterers(v.setup, 35, kPressureKpa, 20, f.atm, v.inputs, v.results);
        benchmark::DoNotOptimize(v.results.Trace_gases_transmission.data());
    }
}
BENCHMARK(BM_FixedAtmosphereRow);

}  // namespace
