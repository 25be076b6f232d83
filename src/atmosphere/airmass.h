// Relative optical air mass of each atmospheric constituent.
#pragma once

#include "atmosphere/constants.h"
#include "records/instrument_kind.h"

namespace atmosphere {

// The constituents whose vertical profile has its own air-mass fit, in the
// order of the fit table (airmass.cpp).
enum class Constituent {
    Rayleigh, O3, BrO, O2, O4, CO2, CO, N2, NO, N2O, CH2O, NO2, NO3, ClNO, HNO2, HNO3, SO2, NH3, CH4, H2O, Aerosols
};

// The path a gas absorption step weights its optical depths by: the direct
// beam (each gas's own air mass at the sun's elevation) or the diffuse sky
// (the fixed diffuse air mass 1.732).
enum class Beam { Direct, Diffuse };

// Relative air mass (dimensionless) of atmConstituent at solar elevation elevationDeg
// (degrees, 0 or more). For the global instrument the zenith angle is limited
// near the horizon (86 deg for O4, 75 deg for every constituent but O3 and
// Aerosols).
double calculateAirmass(Constituent atmConstituent, double elevationDeg, records::InstrumentKind product_type);

// The air mass a gas absorption step weights atmConstituent's optical depth
// by: its own along the direct beam, the fixed diffuse air mass otherwise.
inline double beamAirmass(Beam beam, Constituent atmConstituent, double elevationDeg,
                          records::InstrumentKind product_type) {
    return beam == Beam::Direct ? calculateAirmass(atmConstituent, elevationDeg, product_type) : Diffuse_airmass;
}

}  // namespace atmosphere
