#include "numeric/array.h"

#include <cmath>
#include <utility>

namespace numeric {

namespace {

// Applies op to every element of arr into a new array.
template <class Op>
Vector mapped(const Vector& arr, Op op) {
    Vector out(arr.size());
    for (std::size_t i = 0; i < arr.size(); ++i) out[i] = op(arr[i]);
    return out;
}

template <class Op>
Vector zipped(const Vector& arr1, const Vector& arr2, Op op) {
    Vector out(arr1.size());
    const std::size_t n = arr1.size() < arr2.size() ? arr1.size() : arr2.size();
    for (std::size_t i = 0; i < n; ++i) out[i] = op(arr1[i], arr2[i]);
    return out;
}

}  // namespace

Vector AaddNum(const Vector& arr, double num) {
    return mapped(arr, [num](double x) { return x + num; });
}

Vector AaddA(const Vector& arr1, const Vector& arr2) {
    return zipped(arr1, arr2, [](double a, double b) { return a + b; });
}

Vector AmulA(const Vector& arr1, const Vector& arr2) {
    return zipped(arr1, arr2, [](double a, double b) { return a * b; });
}

Vector AmulNum(const Vector& arr, double num) {
    return mapped(arr, [num](double x) { return x * num; });
}

Vector AdivNum(const Vector& arr, double num) {
    return mapped(arr, [num](double x) { return x / num; });
}

Vector ExpNegArr(const Vector& arr) {
    return mapped(arr, [](double x) { return std::exp(-x); });
}

Vector CopyArr(const Vector& src) { return src; }

Table Copy2dArr(const Table& src) { return src; }

Vector Array(double start, double end, double step) {
    if (!(step > 0) || !(end >= start)) return {};
    const auto n = static_cast<std::size_t>(std::floor((end - start) / step)) + 1;
    Vector out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = start + static_cast<double>(i) * step;
    return out;
}

Vector ArrayOf(double number, std::int64_t lenght) {
    return Vector(lenght > 0 ? static_cast<std::size_t>(lenght) : 0, number);
}

Table Mat(std::int64_t length, std::int64_t width, double number) {
    return Table(length > 0 ? static_cast<std::size_t>(length) : 0, ArrayOf(number, width));
}

Table Atm(Vector arr) {
    Table out;
    out.push_back(std::move(arr));
    return out;
}

}  // namespace numeric
