// A published reference spectrum read from CSV text: a header line that
// names a wavelength column ("Wavelength (nm)", "wavelength") and a direct
// normal column ("Direct normal (W m-2 nm-1)", "direct"), compared without
// regard to case and by the name's first word; lines before the header (a
// title) are skipped; then one row per wavelength, ascending, values as
// decimal numbers. ASTM G173-03 as NREL and pvlib publish it
// ("wavelength,extraterrestrial,global,direct") reads as it is.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "records/error.h"

namespace atmparam {

struct ReferenceSpectrum {
    std::vector<double> wavelengthNm;
    std::vector<double> directNormal;  // W/m2/nm at 1 AU
};

// At most this many data rows (G173 has 2002).
inline constexpr std::size_t kMaxReferenceRows = 200000;

// The spectrum in text, or an error naming source (the file) and the line.
std::variant<ReferenceSpectrum, records::Error> ReadReferenceSpectrum(std::string_view text, const std::string& source);

}  // namespace atmparam
