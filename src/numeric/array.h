// Element-wise operations on spectral arrays and tables.
//
// Every operation is pure: it never changes its arguments and returns a newly
// allocated result. Element-wise results have the length of the first argument.
#pragma once

#include <cstdint>
#include <vector>

namespace numeric {

// A spectral array: one double per grid wavelength.
using Vector = std::vector<double>;
// A table: a sequence of rows, each owning its storage (rows may differ in length).
using Table = std::vector<Vector>;

Vector AmulNum(const Vector& arr, double num);
// IEEE division: a zero divisor gives +-infinity or NaN.
Vector AdivNum(const Vector& arr, double num);

// Deep copy: rows of the copy share no storage with the source.
Table Copy2dArr(const Table& src);
// start, start + step, ... up to and including end; element i is start + i*step.
// An empty array when step is not positive or end lies below start.
Vector Array(double start, double end, double step);
// length elements equal to number (none for a length below 1).
Vector ArrayOf(double number, std::int64_t length);
Table Mat(std::int64_t length, std::int64_t width, double number);

}  // namespace numeric
