// The global instrument's diffuse-sky correction and cloud correction of one
// usable row, on a synthetic record and tables of full size.
#include <benchmark/benchmark.h>

#include "atmosphere/cloud_transmission.h"
#include "atmosphere/diffuse_transmission.h"
#include "atmosphere/multiple_scattering.h"
#include "atmosphere/reference_aerosol.h"
#include "records/constants.h"
#include "support/global_diffuse_record.h"
#include "support/synthetic_tables.h"

namespace {

constexpr double kElevation = 35;

void BM_MultipleScattering(benchmark::State& state) {
    records::Vmet v = testsupport::GlobalDiffuseRecord(kElevation);
    atmosphere::simulateAerosolExtinction(0.1, v.setup, kElevation, v.results);
    for (auto _ : state) {
        atmosphere::multipleScattering(v.setup, v.inputs, kElevation, v.results);
        benchmark::DoNotOptimize(v.results.AM0_absorbed_irradiance.data());
    }
}
BENCHMARK(BM_MultipleScattering);

void BM_DiffuseTransmission(benchmark::State& state) {
    const records::AtmosphericData atm = testsupport::SyntheticAtmosphericData(1e-20);
    const records::Vmet prepared = testsupport::GlobalDiffuseRecord(kElevation);
    const numeric::Vector clear = testsupport::ClearSkyGlobalSpectrum(prepared);
    records::Vmet v = prepared;
    numeric::Vector s = clear;
    for (auto _ : state) {
        s = clear;
        atmosphere::DiffuseTransmission(v.setup, v.inputs, atm, s, kElevation, v.results);
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(BM_DiffuseTransmission);

void BM_CloudTransmissionCloudy(benchmark::State& state) {
    records::AtmosphericData atm;
    atm.IC.assign(51, numeric::Vector(901, 0.5));
    atm.WC.assign(51, numeric::Vector(901, 0.6));
    records::Vmet v;
    v.setup.N = records::kGridLength;
    v.results.Aerosols_transmission = numeric::ArrayOf(1, v.setup.N);
    v.results.Aerosols_transmission_7ch = numeric::ArrayOf(1.25, v.setup.N);  // ratio 0.8: cloudy
    const numeric::Vector input = numeric::ArrayOf(1, v.setup.N);
    numeric::Vector s = input;
    for (auto _ : state) {
        s = input;
        atmosphere::CloudTransmission(v.setup, atm, s, 20, v.results);
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(BM_CloudTransmissionCloudy);

}  // namespace
