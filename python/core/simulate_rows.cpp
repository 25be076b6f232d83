#include "simulate_rows.h"

#include <cmath>
#include <random>
#include <stdexcept>

#include "forward_simulation.h"
#include "records/constants.h"

namespace varometpy {

namespace {

constexpr double kMillimetresPerCentimetre = 10;
constexpr std::size_t kGrid = static_cast<std::size_t>(records::kGridLength);

double missingAsNan(double value) { return value == -1 ? NAN : value; }

void appendSpectrum(std::vector<double>& out, const numeric::Vector& spectrum) {
    for (std::size_t j = 0; j < kGrid; ++j) out.push_back(j < spectrum.size() ? spectrum[j] : NAN);
}

}  // namespace

SimulatedRows SimulateRows(const TruthColumns& truth, const InstrumentCalibration& calibration, const Site& site,
                           const Tables& tables, double noise, std::uint64_t seed, bool spectra) {
    records::GeoLocation location;
    const forward_model::RowContext context = ContextOf(calibration, site, tables, location);
    const auto& instrument = calibration.instrument;
    std::mt19937_64 rng(seed);
    SimulatedRows out;
    out.channels = instrument.channelCount();
    out.raw.channels = instrument.rawFile.voltages;
    for (std::size_t i = 0; i < truth.time.size(); ++i) {
        varometsim::Truth t;
        t.timestamp = DateTimeFromNanoseconds(truth.time[i]);
        t.timezone = truth.timezone[i];
        t.pressure = truth.pressure[i];
        t.temperature = truth.temperature[i];
        t.aod500 = truth.aod500[i];
        t.angstrom = truth.angstrom[i];
        t.ozone = truth.ozone[i];
        t.water = truth.water[i] / kMillimetresPerCentimetre;  // the simulator's truth is in cm
        t.cloud = truth.cloud[i];
        auto simulated = varometsim::SimulateRow(t, context);
        if (auto* e = std::get_if<records::Error>(&simulated)) throw std::runtime_error(e->text);
        auto& row = std::get<varometsim::SimulatedRow>(simulated);
        out.elevation.push_back(row.elevation);
        out.sunlit.push_back(row.sunlit);
        for (std::size_t k = 0; k < out.channels; ++k)
            out.currents.push_back(k < row.currents.size() ? row.currents[k] : NAN);
        out.dni.push_back(missingAsNan(row.broadband));
        out.ghi.push_back(missingAsNan(row.globalBroadband));
        if (spectra) {
            appendSpectrum(out.dniSpectrum, row.spectrum);
            if (instrument.kind == records::InstrumentKind::Global) appendSpectrum(out.ghiSpectrum, row.globalSpectrum);
        }
        // As varomet-sim logs the row: noise on sunlit rows only, then the voltages.
        if (noise > 0 && row.sunlit) varometsim::AddRelativeNoise(row.currents, noise, rng);
        row.raw.Channel_Voltage = varometsim::VoltagesFromCurrents(row.currents, calibration.calibration, instrument);
        AppendRawRow(out.raw, row.raw);
    }
    return out;
}

}  // namespace varometpy
