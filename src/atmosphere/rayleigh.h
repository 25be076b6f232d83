// Molecular (Rayleigh) scattering of the direct beam.
#pragma once

#include "numeric/array.h"
#include "records/instrument_kind.h"
#include "records/row_results.h"

namespace atmosphere {

// Rayleigh optical depth at wavelengthNm for the pressure ratio p / 101.325
// kPa: Gueymard's SMARTS2 fit (rayleigh.cpp).
double RayleighOpticalDepth(double wavelengthNm, double pressureRatio);

// Fills results' Rayleigh_optical_depth and Rayleigh_transmission, one value
// per wavelength of wavelengthNm (the working wavelengths), from the station
// pressure / 101.325 kPa and the Rayleigh air mass of the instrument kind at
// solar elevation elevationDeg.
void RayleighScattering(const numeric::Vector& wavelengthNm, double pressureRatio, double elevationDeg,
                        records::InstrumentKind kind, records::RowResults& results);

}  // namespace atmosphere
