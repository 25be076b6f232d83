// Scalar helpers of the numerical code.
#pragma once

namespace numeric {

inline constexpr double Pi = 3.141592653589793;

// Degrees to radians as (Pi * num) / 180, multiplication first, so that every
// caller gets the same bits.
double Deg2Rad(double num);

}  // namespace numeric
