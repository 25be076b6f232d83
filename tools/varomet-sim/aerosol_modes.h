// Two-mode aerosol of the simulator's truth: a fine mode (smoke, sulphate,
// urban haze) and a coarse one (dust, sea salt), each by its optical depth at
// 500 nm, its Angstrom exponent and optionally its curvature, so that a
// validation day can hold the mixtures a single Angstrom law cannot: dust
// arriving on a fine background, smoke over dust. The modes add in optical
// depth, to each other and to the truth's single law.
#pragma once

#include "numeric/array.h"

namespace varometsim {

// One mode, after the second-order Angstrom law of Eck et al. (1999, J.
// Geophys. Res. 104(D24) 31333), written about 500 nm:
//   ln tau(lambda) = ln aod500 - alpha * x + curvature * x^2,  x = ln(lambda / 500 nm).
// A fine mode bends down towards the infrared (curvature < 0, about -0.1 to
// -0.5 for smoke), a coarse one is nearly straight. aod500 0: no mode.
struct AerosolMode {
    double aod500 = 0;     // optical depth at 500 nm
    double alpha = 0;      // Angstrom exponent at 500 nm
    double curvature = 0;  // second-order coefficient in ln-ln space (0: a straight Angstrom law)
};

// The mode's optical depth at a wavelength (nm); exactly aod500 at 500 nm.
double ModeOpticalDepth(const AerosolMode& mode, double nm);

// The optical depth on the model's grid (element i at 280 + i nm) of a single
// Angstrom law (tau = beta * (lambda / 1 um)^-alpha with beta = aod500 *
// 0.5^alpha, as the forward model's law) plus the modes.
numeric::Vector MixtureOpticalDepth(double lawAod500, double lawAlpha, const AerosolMode& fine,
                                    const AerosolMode& coarse);

}  // namespace varometsim
