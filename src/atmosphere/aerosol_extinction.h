// Spectral aerosol optical depth, piecewise Angstrom laws between adjacent
// aerosol channels (Angstrom 1929; beta for lambda in um), and the direct-beam
// aerosol transmittance exp(-m * tau) with the "Aerosols" air mass.
#pragma once

#include "records/instrument_setup.h"
#include "records/row_inputs.h"
#include "records/row_results.h"

namespace atmosphere {

// The Angstrom fit passes: the direct instrument's visible pass before the
// water-vapour retrieval (Water: bands 0 and 1, 3 aerosol channels) and its
// infrared pass (IR: band 2, 4 aerosol channels); the global instrument's
// one pass over every adjacent pair of aerosol channels.
enum class AerosolPass { Water, IR, Global };

// Runs the Angstrom fits of one pass (angstrom_fit.h) on the aerosol channels
// of setup at the aerosol air mass of solar elevation elevationDeg; sets the
// pass's Number_of_aerosols_channels and restores the working wavelengths.
void ExtractAerosolExtinction(AerosolPass calculation_type, const records::InstrumentSetup& setup,
                              const records::RowInputs& inputs, double elevationDeg, records::RowResults& results);

// Builds Aerosols_optical_depth (new array) and Aerosols_transmission (in
// place) on the grid from the fitted coefficients of results
// (Alpha_array_um, Beta_array_um over Number_of_aerosols_channels, the working
// wavelengths); the first band extends down to 280 nm, the last up to
// 4000 nm. Product_type selects the bands: the direct instrument's for 3 or 4
// aerosol channels (with the near-infrared blend, which sets the fourth
// band's coefficients), the global instrument's for 5 or 7 (with the
// extended-channel arrays for 7).
void AerosolsExtinction(const records::InstrumentSetup& setup, double elevationDeg, records::RowResults& results);

// True when the third band's exponent is negative (optical depth rising with
// wavelength in the near infrared); false also for not-a-number.
bool checkAerosolInfraredExtinction(const records::RowResults& results);

// Straight line in wavelength over 980-1151 nm between the optical depths at
// 980 nm and 1150 nm.
void smoothIRAerosolExtinction(records::RowResults& results);

}  // namespace atmosphere
