// The wavelength grid every spectrum lives on and the physical constants the
// model shares. Each is written once here; a step that needs one includes
// this header rather than repeating the number.
#pragma once

#include <cstddef>
#include <cstdint>

namespace records {

// The spectral grid: 1 nm steps from 280 to 4000 nm, index i <-> 280 + i nm.
inline constexpr double kGridFirstWavelength = 280;   // nm
inline constexpr double kGridLastWavelength = 4000;   // nm
inline constexpr std::int64_t kGridLength = 3721;     // points
static_assert(kGridLastWavelength - kGridFirstWavelength + 1 == kGridLength);

// Grid index of a whole wavelength in nm (no range check).
constexpr std::int64_t GridIndex(std::int64_t nm) { return nm - static_cast<std::int64_t>(kGridFirstWavelength); }

// Standard atmosphere at sea level (ISO 2533): the pressure the Rayleigh and
// gas optical depths are tabulated for, kPa.
inline constexpr double kStandardPressureKpa = 101.325;

// 0 degC in kelvin.
inline constexpr double kIcePointKelvin = 273.15;

}  // namespace records
