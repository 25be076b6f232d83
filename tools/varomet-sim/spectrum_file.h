// A given spectrum to simulate from instead of the modelled atmosphere
// (varomet-sim --spectrum): a peer model's or a standard's direct normal (or
// global horizontal) spectrum at 1 AU, so that the processing is tested
// against light its own model did not make. One CSV table after a header
// line; the columns "Wavelength (nm)" and "Direct normal (W m-2 nm-1)" (for
// a global instrument "Global horizontal (W m-2 nm-1)") are found by their
// header, other columns are ignored. Wavelengths rise strictly, on any grid;
// irradiances are finite and 0 or more.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>

#include "numeric/array.h"
#include "records/error.h"
#include "records/instrument_kind.h"

namespace varometsim {

// A spectrum file of a few thousand rows is under a megabyte; a line-by-line
// table at 0.01 nm over 280-4000 nm about 10 MB.
inline constexpr std::uintmax_t kMaxSpectrumBytes = 64u << 20;

inline constexpr const char* kWavelengthColumn = "Wavelength (nm)";
inline constexpr const char* kDirectNormalColumn = "Direct normal (W m-2 nm-1)";
inline constexpr const char* kGlobalHorizontalColumn = "Global horizontal (W m-2 nm-1)";

// The spectrum on the model's grid (element i at 280 + i nm, W/m2/nm at 1
// AU), linearly interpolated between the file's wavelengths and 0 outside
// them, with the wavelengths the file covers.
struct GivenSpectrum {
    std::string source;  // the file, for messages
    double firstNm = 0, lastNm = 0;
    numeric::Vector onGrid;

    bool Covers(double nm) const { return nm >= firstNm && nm <= lastNm; }
};

// Reads the column of the instrument's kind (a regular file, opened without
// blocking, at most kMaxSpectrumBytes). A missing column, a malformed or
// negative value, a wavelength that does not rise or fewer than two rows
// fail with the file (and the line).
std::variant<GivenSpectrum, records::Error> ReadSpectrumFile(const std::filesystem::path& path,
                                                            records::InstrumentKind kind);

// Linear interpolation of (nm, value) pairs onto the model's grid, 0 outside
// [nm.front(), nm.back()]. Expects at least two strictly rising wavelengths.
numeric::Vector ResampleToGrid(const std::vector<double>& nm, const std::vector<double>& value);

}  // namespace varometsim
