/*
 * Derives the row's pressure and temperature ratios, then runs the Rayleigh, mixed-gas and
 * trace-gas steps on them for the direct beam. The ratios go into inputs and the optical results
 * into results, so both records are changed.
 */
#include "forward_model/fixed_atmosphere.h"

#include "atmosphere/mixed_gases.h"
#include "atmosphere/rayleigh.h"
#include "atmosphere/trace_gases.h"
#include "records/constants.h"

namespace forward_model {

void FixedAbsorbersAndScatterers(const records::InstrumentSetup& setup, double elevationDeg, double pressureKpa,
                                 double temperatureC, const records::AtmosphericData& atmosphericData,
                                 records::RowInputs& inputs, records::RowResults& results) {
    // Set before the steps below, which receive these values. Temperature is relative to the ice
    // point: 0 degC gives a ratio of 1.
    inputs.PressureRatio = pressureKpa / records::kStandardPressureKpa;
    inputs.TemperatureRatio = (temperatureC + records::kIcePointKelvin) / records::kIcePointKelvin;
    inputs.TemperatureKelvin = temperatureC + records::kIcePointKelvin;

    atmosphere::RayleighScattering(results.Wavelength_array, inputs.PressureRatio, elevationDeg, setup.Product_type,
                                   results);
    // Both instruments take the gases along the direct beam here.
    atmosphere::MixedGasesAbsorption(atmosphere::Beam::Direct, setup, inputs, atmosphericData, elevationDeg, results);
    atmosphere::TraceGasesAbsorption(atmosphere::Beam::Direct, setup, inputs, atmosphericData, elevationDeg, results);
}

double RayleighOpticalDepth(double wavelengthNm, double pressureKpa) {
    // Optical depth for the same pressure ratio as above: 50.6625 kPa gives 0.5.
    return atmosphere::RayleighOpticalDepth(wavelengthNm, pressureKpa / records::kStandardPressureKpa);
}

}  // namespace forward_model
