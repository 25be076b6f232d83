// One usable row's instrument set-up and fixed part of the atmosphere:
// initVMET, the channel classification, the band responsivities, Rayleigh,
// mixed and trace gases, on synthetic tables of full size.
#include <benchmark/benchmark.h>

#include "atmTransmission/mixed_gases.h"
#include "atmTransmission/rayleigh.h"
#include "atmTransmission/trace_gases.h"
#include "spectrumGenerator/band_responsivity.h"
#include "spectrumGenerator/instrument_config.h"
#include "support/synthetic_tables.h"

namespace {

struct Fixture {
    variables::Data data = testsupport::SyntheticFilterData();
    variables::Filter filters = testsupport::FilterViews(data);
    variables::Responses responses = testsupport::ResponsesOf(data);
    variables::AtmosphericData atm = testsupport::SyntheticAtmosphericData(1e-22);
    variables::Calibration cal;

    Fixture() {
        cal.CalibrationFactors.assign(6, 1);
        cal.TempCoefficients.assign(6, 0.1);
    }

    variables::Vmet configured() const {
        variables::Vmet v;
        v.R = 0.99;
        v.Si_responsivity = &responses.Si_responsivity_BPW20RF;
        spectrumGenerator::configureInstrument(v, 120, filters);
        v.Temperature = 5;
        v.PressureRatio = 0.95;
        v.TemperatureRatio = (20 + 273.15) / 273.15;
        v.TemperatureKelvin = 20 + 273.15;
        return v;
    }
};

const Fixture& fixture() {
    static const Fixture f;
    return f;
}

void BM_InitVmet(benchmark::State& state) {
    const Fixture& f = fixture();
    const variables::Vmet configured = f.configured();
    for (auto _ : state) {
        variables::Vmet v = configured;
        spectrumGenerator::initVMET(v, f.atm.Am0_ref);
        spectrumGenerator::determineAerosolsChannelIndice(v);
        benchmark::DoNotOptimize(v.Am0.data());
    }
}
BENCHMARK(BM_InitVmet);

void BM_Rayleigh(benchmark::State& state) {
    const Fixture& f = fixture();
    variables::Vmet v = f.configured();
    spectrumGenerator::initVMET(v, f.atm.Am0_ref);
    for (auto _ : state) {
        atmTransmission::RayleighScattering(v, 35);
        benchmark::DoNotOptimize(v.Rayleigh_transmission.data());
    }
}
BENCHMARK(BM_Rayleigh);

void BM_MixedGases(benchmark::State& state) {
    const Fixture& f = fixture();
    variables::Vmet v = f.configured();
    spectrumGenerator::initVMET(v, f.atm.Am0_ref);
    for (auto _ : state) {
        atmTransmission::MixedGasesAbsorption(atmTransmission::Beam::Direct, v, f.atm, 35);
        benchmark::DoNotOptimize(v.Mixed_gases_transmission.data());
    }
}
BENCHMARK(BM_MixedGases);

void BM_TraceGases(benchmark::State& state) {
    const Fixture& f = fixture();
    variables::Vmet v = f.configured();
    spectrumGenerator::initVMET(v, f.atm.Am0_ref);
    for (auto _ : state) {
        atmTransmission::TraceGasesAbsorption(atmTransmission::Beam::Direct, v, f.atm, 35);
        benchmark::DoNotOptimize(v.Trace_gases_transmission.data());
    }
}
BENCHMARK(BM_TraceGases);

// The whole fixed part of one direct row, from a freshly configured record.
void BM_FixedAtmosphereRow(benchmark::State& state) {
    const Fixture& f = fixture();
    const variables::Vmet configured = f.configured();
    for (auto _ : state) {
        variables::Vmet v = configured;
        spectrumGenerator::initVMET(v, f.atm.Am0_ref);
        spectrumGenerator::determineAerosolsChannelIndice(v);
        spectrumGenerator::channelBandResponsivity(v, f.cal, f.responses);
        atmTransmission::RayleighScattering(v, 35);
        atmTransmission::MixedGasesAbsorption(atmTransmission::Beam::Direct, v, f.atm, 35);
        atmTransmission::TraceGasesAbsorption(atmTransmission::Beam::Direct, v, f.atm, 35);
        benchmark::DoNotOptimize(v.Trace_gases_transmission.data());
    }
}
BENCHMARK(BM_FixedAtmosphereRow);

}  // namespace
