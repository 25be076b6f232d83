// A spectrum value as the daily spectra file holds it: the float32 nearest
// to the decimal that the spectrum CSV prints ("%.3E" of quillon's double),
// i.e. exactly static_cast<float>(strtod(text)), and whether that float
// prints back to the same text. It does not when the decimal lies outside
// float's normal range (1.2E-153 in the UV at low sun, 1E+40) or is not a
// number (NaN); the file then also keeps the printed value as a double.
//
// The batch converts every value of every row (15 000 per direct row), so
// the usual path neither prints nor parses text: the four digits are found
// by one scaling with a power of ten, whose rounding error (a few parts in
// 1e16) is far below the margin at which the digit could change, and the
// float comes from Clinger's exact fast path (one correctly rounded
// multiplication or division of a 4-digit integer by an exactly
// representable power of ten, the same double strtod gives). A value within
// 1e-9 of a rounding tie, or outside these ranges, takes the reference path:
// the text from outputs::AppendE3 and std::from_chars.
#pragma once

#include <string_view>

namespace spectra_file {

struct SpectrumFloat {
    float value = 0;
    bool exact = true;  // value prints back to the same "%.3E" text
};

// The daily-file value of quillon's double.
SpectrumFloat SpectrumFloatOf(double value);

// The same from the printed text (a spectrum CSV's field): static_cast<float>
// of the text's double, exact when FormatE3 of that float gives the text back.
// printed receives the text's double (strtod); false when text is no number
// that strtod reads whole.
bool SpectrumFloatOfText(std::string_view text, SpectrumFloat& out, double& printed);

}  // namespace spectra_file
