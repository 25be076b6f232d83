// Time of the direct instrument's retrieval sequence on one synthetic row:
// ozone temperature and column, both aerosol passes, both water-vapour
// retrievals and full-grid transmittances, and the cloud filter.
#include <benchmark/benchmark.h>

#include "atmosphere/cloud_filter.h"
#include "support/synthetic_vmet.h"

namespace {

void BM_DirectRetrievals(benchmark::State& state) {
    const auto atm = testsupport::syntheticAtmosphere();
    const double elv = 40;
    auto prepared = testsupport::syntheticDirectVmet(atm, elv);
    prepared.inputs.Channel_current = testsupport::forwardCurrents(prepared, atm, {1.3, 0.08, 0.3, 1.5}, elv);
    for (auto _ : state) {
        auto v = prepared;
        testsupport::runDirectRetrievals(v, atm, elv, 6);
        records::ProcessedData pd;
        pd.Elevation = elv;
        pd.Irr_spectrum = testsupport::directSpectrum(v);
        atmosphere::CloudFilter(v.setup, v.inputs, pd, v.results);
        benchmark::DoNotOptimize(v.results.Ab_o3);
    }
}
BENCHMARK(BM_DirectRetrievals)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace
