// The default text form of a real in messages and dialogues: the shortest
// decimal that reads back to the same double, without trailing zeros, in
// exponent form (1e+06, 1.5e-05) when the decimal exponent is below -4 or
// 6 and above; "NaN", "+Inf", "-Inf" for the non-finite values.
#pragma once

#include <string>

namespace station {

std::string FormatV(double value);

}  // namespace station
