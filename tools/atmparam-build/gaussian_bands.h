// Absorption bands of the demonstration tables as Gaussians: a gas's or a
// cloud's absorption at a wavelength is the sum of its bands there.
#pragma once

#include <vector>

namespace atmparam {

struct Band {
    double centre, width, strength;  // nm, nm (1/e half width), optical depth or cm2
};

double Bands(const std::vector<Band>& bands, double nm);

}  // namespace atmparam
