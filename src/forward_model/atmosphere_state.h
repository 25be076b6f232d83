// What the clear-sky model is asked about: the atmosphere of one moment, the
// sun's position, and which air masses the slant paths take.
#pragma once

#include <cmath>
#include <optional>
#include <variant>

#include "numeric/array.h"

namespace forward_model {

// One Angstrom law over the whole spectrum (Angstrom 1929):
// tau(lambda) = beta * (lambda / 1 um)^-alpha, given by its optical depth at
// 500 nm. The diffuse sky scales its reference aerosol to that optical depth,
// which beta * 0.5^-alpha would give only to the last bit or so; so the law is
// held by tau(500 nm) and beta derived from it.
struct AngstromAerosol {
    double aod500 = 0;  // aerosol optical depth at 500 nm
    double alpha = 0;   // Angstrom exponent

    double Beta() const { return aod500 * std::pow(0.5, alpha); }
};

// A given aerosol optical depth spectrum on the model's grid: element i at
// 280 + i nm, 3721 values (280-4000 nm).
struct AerosolOpticalDepth {
    numeric::Vector opticalDepth;
};

using Aerosol = std::variant<AngstromAerosol, AerosolOpticalDepth>;

// The atmosphere of one moment at the station. The default aerosol (an
// optical depth of 0) and an ozone column of 0 leave their transmittances 1.
struct AtmosphereState {
    Aerosol aerosol = AngstromAerosol{};
    double ozoneAtmCm = 0;  // total ozone column, atm-cm (1 atm-cm = 1000 DU)
    // Precipitable water, cm. None: no water vapour at all (transmittance 1);
    // the band model itself evaluates a column of at least 0.001 cm.
    std::optional<double> waterCm;
    double pressureKpa = 0;    // station pressure
    double temperatureC = 0;   // ambient air temperature
};

// The sun seen from the station.
struct Geometry {
    double elevationDeg = 0;       // solar elevation, refraction-corrected
    double earthSunDistanceAu = 1;  // scales the extraterrestrial spectrum (inverse square)
};

// Which air masses the slant paths take. The instrument's kind: the global
// instrument's air masses stop at a zenith angle of 75 degrees (86 for O4)
// for every constituent but ozone and aerosols, as its retrieval takes them.
// The direct slant path: every constituent's own air mass up to the horizon,
// the path the true light takes (the simulator's).
enum class AirMassLaw { InstrumentKind, DirectSlantPath };

}  // namespace forward_model
