// A spectrum value as the daily spectra file holds it: of the float32s that
// print the same four digits as the spectrum CSV ("%.3E" of quillon's
// double), the one with the fewest significant bits (at most 15 of float's
// 24), so that shuffle + deflate find runs of zero bits instead of the
// noise the nearest float to a decimal carries in its low bits; and whether
// it prints back to the same text. It does not when the decimal lies outside
// float's normal range (1.2E-153 in the UV at low sun, 1E+40) or is not a
// number (NaN); the file then holds the float nearest to the printed
// decimal and also keeps that decimal as a double.
//
// Readers that must see what a CSV reader sees take NearestToPrinted of the
// stored float: the float nearest to the decimal it prints, i.e. exactly
// static_cast<float>(strtod(text)) of the CSV's text. A file whose floats
// are already those nearest floats reads the same.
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

#include <span>
#include <string_view>

namespace spectra_file {

struct SpectrumFloat {
    float value = 0;
    bool exact = true;  // value prints back to the same "%.3E" text
};

// The daily-file value of quillon's double.
SpectrumFloat SpectrumFloatOf(double value);

// The float nearest to the "%.3E" decimal that stored prints; stored itself
// when it is zero, not normal or not finite.
float NearestToPrinted(float stored);

// The same for each value of a row: nearest[j] = NearestToPrinted(stored[j])
// (the spans have one length).
void NearestToPrinted(std::span<const float> stored, std::span<float> nearest);

// The same from the printed text (a spectrum CSV's field): SpectrumFloatOf
// the text's double, exact when FormatE3 of that float gives the text back.
// printed receives the text's double (strtod); false when text is no number
// that strtod reads whole.
bool SpectrumFloatOfText(std::string_view text, SpectrumFloat& out, double& printed);

}  // namespace spectra_file
