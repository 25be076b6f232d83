/*
 * Pulls the short-wave end of a global spectrum towards a modelled sky spectrum while keeping the
 * solver's own level. The model steps hand their arrays on through results, so their order
 * matters. The finished model is then averaged with the input, and one scale factor is applied to
 * the part written back.
 */
#include "atmosphere/diffuse_transmission.h"

#include <cstddef>
#include <cstdint>

#include "atmosphere/constants.h"
#include "atmosphere/diffuse_scattering.h"
#include "atmosphere/irradiance.h"
#include "atmosphere/mixed_gases.h"
#include "atmosphere/multiple_scattering.h"
#include "atmosphere/reference_aerosol.h"
#include "atmosphere/trace_gases.h"

namespace atmosphere {
namespace {

constexpr double reference_aod_500 = 0.1;  // optical depth at 500 nm of the reference aerosol
// Exclusive loop bound: 358 - 280 = 78, so N must be at least 78.
constexpr std::size_t replaced_points = gridIndexOf(358);  // 280 ... 357 nm
constexpr std::int64_t normalisation_start = 355;  // nm
constexpr std::int64_t normalisation_end = 374;    // nm

}  // namespace

void DiffuseTransmission(const records::InstrumentSetup& setup, const records::RowInputs& inputs,
                         const records::AtmosphericData& atmData, numeric::Vector& Irr_spectrum, double elevationDeg,
                         records::RowResults& results) {
    MixedGasesAbsorption(Beam::Diffuse, setup, inputs, atmData, elevationDeg, results);
    TraceGasesAbsorption(Beam::Diffuse, setup, inputs, atmData, elevationDeg, results);
    simulateAerosolExtinction(reference_aod_500, setup, elevationDeg, results);
    multipleScattering(setup, inputs, elevationDeg, results);
    diffuseAerosolScattering(setup, elevationDeg, results);
    diffuseRayleighScattering(setup, elevationDeg, results);
    // Has to follow both scattering steps, since it sums the two fields they replace.
    diffuseIrradiance(setup, elevationDeg, results);

    const auto n = static_cast<std::size_t>(setup.N);
    numeric::Vector diffuse(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Blended beyond the replaced points because the normalisation band reaches 374 nm.
        diffuse[i] = (results.Diffuse_irradiance[i] + Irr_spectrum[i]) * 0.5;
    }

    const double a = calculateIrradiance(diffuse, {{normalisation_start, normalisation_end}})[0];
    // Taken before the write-back, which overwrites 355-357 nm inside this band.
    const double b = calculateIrradiance(Irr_spectrum, {{normalisation_start, normalisation_end}})[0];
    // Not guarded: a zero band irradiance b gives IEEE infinities or NaN.
    const double factor = a / b;
    // With a = 12 and b = 10 the factor is 1.2, so a blended 0.6 is stored as 0.5.
    for (std::size_t i = 0; i < replaced_points; ++i) {
        Irr_spectrum[i] = diffuse[i] / factor;
    }
}

}  // namespace atmosphere
