/*
 * Solves a raw row that carries a reference spectrum's channel currents and reports what the
 * retrieval finds beside the atmosphere documented for that reference. RetrieveFromReference
 * searches the morning for the second at which the sun reaches the wanted elevation, simulates the
 * row there, replaces its voltages, and passes it through raw validation to the row solver. The
 * simulated row supplies the time and the other readings, while the channel voltages come from the
 * reference currents.
 */
#include "reference_retrieval.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "forward_simulation.h"
#include "raw_input/raw_validation.h"
#include "retrieval/row_processing.h"

namespace atmparam {

namespace {

// The morning of 4 April 2021 on the site, in whole seconds from 06:00 UTC
// (sunrise) to 12:00 UTC (near noon), over which the sun rises steadily.
records::DateTime morningSecond(std::int64_t second) { return records::DateTime::FromFields(2021, 4, 4, 6, 0, second); }

varometsim::Truth truthAt(const ReferenceAtmosphere& a, std::int64_t second) {
    varometsim::Truth t;
    t.timestamp = morningSecond(second);
    t.pressure = a.pressureKpa;
    t.temperature = a.temperatureC;
    t.aod500 = a.aod500;
    // The simulation takes one exponent where the reference has two. The solver does not see the
    // difference in the voltages, which are replaced before the row is solved.
    t.angstrom = a.alphaAbove500;
    t.ozone = a.ozoneDu;
    t.water = a.waterCm;
    return t;
}

double angstrom(double tau440, double tau870) { return std::log(tau440 / tau870) / std::log(870.0 / 440.0); }

}  // namespace

std::variant<ReferenceRetrieval, records::Error> RetrieveFromReference(const forward_model::RowContext& context,
                                                                      const std::vector<double>& referenceCurrents,
                                                                      const ReferenceAtmosphere& atmosphere) {
    // Bisection on the second: the first at which the sun reaches the
    // reference's elevation.
    const double elevation = 90 - atmosphere.zenithDeg;
    // The sun must stand below the wanted elevation at low and have reached it by high; each step
    // keeps that true. The 21600 seconds shrink to a one-second span in at most 15 steps.
    std::int64_t low = 0, high = 6 * 3600;
    varometsim::SimulatedRow row;
    while (high - low > 1) {
        const std::int64_t mid = (low + high) / 2;
        auto simulated = varometsim::SimulateRow(truthAt(atmosphere, mid), context);
        if (auto* e = std::get_if<records::Error>(&simulated)) return *e;
        (std::get<varometsim::SimulatedRow>(simulated).elevation < elevation ? low : high) = mid;
    }
    // The loop keeps only the bounds, so the row at high, the first second found to reach the
    // elevation, is simulated again.
    auto simulated = varometsim::SimulateRow(truthAt(atmosphere, high), context);
    if (auto* e = std::get_if<records::Error>(&simulated)) return *e;
    row = std::get<varometsim::SimulatedRow>(std::move(simulated));
    row.raw.Channel_Voltage = varometsim::VoltagesFromCurrents(referenceCurrents, context.calibration, context.instrument);

    const auto solved = retrieval::SolveRow(raw_input::CheckRawRow(row.raw, context.instrument.kind), context);
    if (solved.outcome.error) return *solved.outcome.error;
    if (!solved.outcome.available) return records::Error{"the retrieval gave no spectrum for the reference's currents"};
    const auto& f = solved.fields;
    ReferenceRetrieval r;
    r.elevationDeg = f.Elevation;
    // The length of the optical depth spectrum tells a direct instrument from others, and more
    // than 600 elements also covers the highest index read below, 590.
    const bool direct = f.Aod_spectrum.size() > 600;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The grid starts at 280 nm in 1 nm steps, so element 220 is 500 nm; likewise 160 is 440 nm
    // and 590 is 870 nm.
    r.aod500 = direct ? f.Aod_spectrum[220] : nan;
    r.angstrom440to870 = direct ? angstrom(f.Aod_spectrum[160], f.Aod_spectrum[590]) : nan;
    r.ozoneDu = direct ? f.O3 * 1000 : nan;
    r.waterCm = direct ? f.H2o : nan;
    r.broadband = f.Irr_4000;
    // 440 nm falls under the lower exponent and 870 nm under the upper, so the result lies between
    // them: 0.933 and 1.444 give 1.348.
    r.referenceAngstrom = angstrom(atmosphere.aod500 * std::pow(440.0 / 500, -atmosphere.alphaBelow500),
                                   atmosphere.aod500 * std::pow(870.0 / 500, -atmosphere.alphaAbove500));
    return r;
}

std::string FormatRetrieval(const ReferenceRetrieval& r, const ReferenceAtmosphere& a) {
    std::string text = fmt::format("Retrieval on the reference's currents (elevation {:.3f} deg):\n", r.elevationDeg);
    text += fmt::format("  AOD 500 nm {:.4f} (reference {:.4f}, {:+.4f})\n", r.aod500, a.aod500, r.aod500 - a.aod500);
    text += fmt::format("  Angstrom exponent 440-870 nm {:.3f} (reference {:.3f}, {:+.3f})\n", r.angstrom440to870,
                        r.referenceAngstrom, r.angstrom440to870 - r.referenceAngstrom);
    text += fmt::format("  Ozone {:.1f} DU (reference {:.1f}, {:+.1f})\n", r.ozoneDu, a.ozoneDu, r.ozoneDu - a.ozoneDu);
    text += fmt::format("  Water {:.3f} cm (reference {:.4f}, {:+.1f} %)\n", r.waterCm, a.waterCm,
                        100 * (r.waterCm / a.waterCm - 1));
    text += fmt::format("  Direct normal 280-4000 nm of the solved spectrum {:.2f} W/m2\n", r.broadband);
    return text;
}

}  // namespace atmparam
