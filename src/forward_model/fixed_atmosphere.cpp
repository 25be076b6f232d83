#include "forward_model/fixed_atmosphere.h"

#include "atmosphere/mixed_gases.h"
#include "atmosphere/rayleigh.h"
#include "atmosphere/trace_gases.h"
#include "records/constants.h"

namespace forward_model {

void FixedAbsorbersAndScatterers(records::Vmet& vmet, double elevationDeg, double pressureKpa,
                                 double temperatureC, const records::AtmosphericData& atmosphericData) {
    vmet.PressureRatio = pressureKpa / records::kStandardPressureKpa;
    vmet.TemperatureRatio = (temperatureC + records::kIcePointKelvin) / records::kIcePointKelvin;
    vmet.TemperatureKelvin = temperatureC + records::kIcePointKelvin;

    atmosphere::RayleighScattering(vmet, elevationDeg);
    // Both instruments take the gases along the direct beam here.
    atmosphere::MixedGasesAbsorption(atmosphere::Beam::Direct, vmet, atmosphericData, elevationDeg);
    atmosphere::TraceGasesAbsorption(atmosphere::Beam::Direct, vmet, atmosphericData, elevationDeg);
}

double RayleighOpticalDepth(double wavelengthNm, double pressureKpa) {
    return atmosphere::RayleighOpticalDepth(wavelengthNm, pressureKpa / records::kStandardPressureKpa);
}

}  // namespace forward_model
