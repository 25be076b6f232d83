// The global instrument's diffuse-sky correction and cloud correction of one
// usable row, on a synthetic record and tables of full size.
#include <benchmark/benchmark.h>

#include "atmTransmission/cloud_transmission.h"
#include "atmTransmission/diffuse_transmission.h"
#include "atmTransmission/multiple_scattering.h"
#include "atmTransmission/reference_aerosol.h"
#include "support/global_diffuse_record.h"
#include "support/synthetic_tables.h"

namespace {

constexpr double kElevation = 35;

void BM_MultipleScattering(benchmark::State& state) {
    variables::Vmet v = testsupport::GlobalDiffuseRecord(kElevation);
    atmTransmission::simulateAerosolExtinction(0.1, v, kElevation);
    for (auto _ : state) {
        atmTransmission::multipleScattering(v, kElevation);
        benchmark::DoNotOptimize(v.AM0_absorbed_irradiance.data());
    }
}
BENCHMARK(BM_MultipleScattering);

void BM_DiffuseTransmission(benchmark::State& state) {
    const variables::AtmosphericData atm = testsupport::SyntheticAtmosphericData(1e-20);
    const variables::Vmet prepared = testsupport::GlobalDiffuseRecord(kElevation);
    const numgo::Vector clear = testsupport::ClearSkyGlobalSpectrum(prepared);
    variables::Vmet v = prepared;
    numgo::Vector s = clear;
    for (auto _ : state) {
        s = clear;
        atmTransmission::DiffuseTransmission(v, atm, s, kElevation);
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(BM_DiffuseTransmission);

void BM_CloudTransmissionCloudy(benchmark::State& state) {
    variables::AtmosphericData atm;
    atm.IC.assign(51, numgo::Vector(901, 0.5));
    atm.WC.assign(51, numgo::Vector(901, 0.6));
    variables::Vmet v;
    v.N = 3721;
    v.Aerosols_transmission = numgo::ArrayOf(1, v.N);
    v.Aerosols_transmission_7ch = numgo::ArrayOf(1.25, v.N);  // ratio 0.8: cloudy
    const numgo::Vector input = numgo::ArrayOf(1, v.N);
    numgo::Vector s = input;
    for (auto _ : state) {
        s = input;
        atmTransmission::CloudTransmission(v, atm, s, 20);
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(BM_CloudTransmissionCloudy);

}  // namespace
