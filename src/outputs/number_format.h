// Number texts of the result files and result lines.
//
// Rounding is to the nearest, ties to even on the exact stored double (the C
// library's printf does exactly that), and a negative value that rounds to
// zero keeps its minus sign ("-0.00"). Non-finite values are written "NaN",
// "+Inf" and "-Inf" in every format.
//
// The texts come from std::to_chars with a precision, which the C++ standard
// defines as printf's conversion in the "C" locale; libstdc++ computes it
// exactly (Ryu printf) without printf's multi-precision arithmetic.
#pragma once

#include <cstdint>
#include <string>

namespace outputs {

// Fixed-point with the given number of decimals ("%.2f"; 0 decimals writes
// no decimal point).
std::string FormatFixed(double value, int decimals);

// Scientific with one digit before the point, three decimals, a capital E and
// a signed exponent of at least two digits ("%.3E": -1 gives -1.000E+00).
std::string FormatE3(double value);

// FormatE3(value) appended to out, without a temporary string.
void AppendE3(std::string& out, double value);

// An integer in decimal, zero-filled to at least width digits ("%02d").
std::string FormatZeroFilled(std::int64_t value, int width);

}  // namespace outputs
