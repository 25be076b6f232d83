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

Vector AaddNum(const Vector& arr, double num);
// arr2 must be at least as long as arr1; nothing past arr1's length is read.
Vector AaddA(const Vector& arr1, const Vector& arr2);
Vector AmulA(const Vector& arr1, const Vector& arr2);
Vector AmulNum(const Vector& arr, double num);
// IEEE division: a zero divisor gives +-infinity or NaN.
Vector AdivNum(const Vector& arr, double num);
// e^(-arr[i]).
Vector ExpNegArr(const Vector& arr);
Vector CopyArr(const Vector& src);

// Deep copy: rows of the copy share no storage with the source.
Table Copy2dArr(const Table& src);
// start, start + step, ... up to and including end; element i is start + i*step.
// An empty array when step is not positive or end lies below start.
Vector Array(double start, double end, double step);
Vector ArrayOf(double number, std::int64_t lenght);
Table Mat(std::int64_t length, std::int64_t width, double number);
// A one-row table whose row takes over arr's storage.
Table Atm(Vector arr);

}  // namespace numeric
