// The model's own direct normal spectrum for the G173 atmosphere (the check's
// defaults), a reference the model must meet exactly.
#pragma once

#include <cmath>
#include <variant>

#include "forward_model/clear_sky.h"
#include "reference_check.h"

namespace atmparamtest {

// If the set-up or the sky model returns an error instead of a result, std::get throws and the
// calling test fails.
inline numeric::Vector ModelSpectrum(const forward_model::RowContext& context,
                                     const atmparam::ReferenceAtmosphere& a = atmparam::kAstmG173Direct) {
    auto row = forward_model::SetUpInstrumentRow(context, 0);
    forward_model::AtmosphereState state;
    numeric::Vector tau(3721);
    for (std::size_t i = 0; i < tau.size(); ++i) {
        const double nm = 280.0 + static_cast<double>(i);
        // The exponent changes at 500 nm, where both branches give aod500, so the curve has no
        // step. With aod500 0.084 and an exponent of 1.3, 1000 nm gets about 0.034.
        tau[i] = a.aod500 * std::pow(nm / 500, nm < 500 ? -a.alphaBelow500 : -a.alphaAbove500);
    }
    state.aerosol = forward_model::AerosolOpticalDepth{tau};
    // 1000 Dobson units are 1 atm-cm.
    state.ozoneAtmCm = a.ozoneDu / 1000;
    state.waterCm = a.waterCm;
    state.pressureKpa = a.pressureKpa;
    state.temperatureC = a.temperatureC;
    // The model takes the sun's elevation, hence 90 minus the zenith angle.
    auto sky = forward_model::ClearSkyModel(state, {90 - a.zenithDeg, 1}, std::get<forward_model::InstrumentRow>(row),
                                            forward_model::AirMassLaw::DirectSlantPath);
    return std::get<forward_model::ClearSky>(sky).directNormal;
}

}  // namespace atmparamtest
