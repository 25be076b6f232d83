#include "numeric/array.h"

#include <cmath>

namespace numeric {

namespace {

// Applies op to every element of arr into a new array.
template <class Op>
Vector mapped(const Vector& arr, Op op) {
    Vector out(arr.size());
    for (std::size_t i = 0; i < arr.size(); ++i) out[i] = op(arr[i]);
    return out;
}

}  // namespace

Vector AmulNum(const Vector& arr, double num) {
    return mapped(arr, [num](double x) { return x * num; });
}

Vector AdivNum(const Vector& arr, double num) {
    return mapped(arr, [num](double x) { return x / num; });
}

Table Copy2dArr(const Table& src) { return src; }

Vector Array(double start, double end, double step) {
    if (!(step > 0) || !(end >= start)) return {};
    const auto n = static_cast<std::size_t>(std::floor((end - start) / step)) + 1;
    Vector out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = start + static_cast<double>(i) * step;
    return out;
}

Vector ArrayOf(double number, std::int64_t length) {
    return Vector(length > 0 ? static_cast<std::size_t>(length) : 0, number);
}

Table Mat(std::int64_t length, std::int64_t width, double number) {
    return Table(length > 0 ? static_cast<std::size_t>(length) : 0, ArrayOf(number, width));
}

}  // namespace numeric
