// Small, valid reference tables made by code, for tests and benchmarks that
// need the content of atmParam.data without the file. Every table has the
// minimum length the model reads; values are constants (or simple functions
// of the index) chosen by the caller, so results can be checked by hand.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>

#include "numeric/array.h"
#include "records/atm_data.h"

namespace testsupport {

// Last wavelength (nm) of the synthetic filter and detector curves: covers
// the widest infrared window (1550 + 40 nm).
inline constexpr double kCurveLastWavelength = 1600;

// A curve on the 300 nm-based 1 nm grid: row 0 the wavelengths 300 ... last_nm,
// row 1 value(wavelength).
inline numeric::Table Curve(const std::function<double(double)>& value, double last_nm = kCurveLastWavelength) {
    numeric::Table t(2);
    for (double nm = 300; nm <= last_nm; nm += 1) {
        t[0].push_back(nm);
        t[1].push_back(value(nm));
    }
    return t;
}

inline numeric::Table FlatCurve(double value, double last_nm = kCurveLastWavelength) {
    return Curve([value](double) { return value; }, last_nm);
}

// A gas table for a band of `count` grid indices starting at first_index
// (wavelength 280 + index nm): row 0 the band's wavelengths, then one constant
// row per value (row 1 = k1, row 2 = k2, ...).
inline numeric::Table GasTable(std::size_t first_index, std::size_t count, std::initializer_list<double> rows) {
    numeric::Table t;
    numeric::Vector& nm = t.emplace_back(count);
    for (std::size_t j = 0; j < count; ++j) nm[j] = 280 + static_cast<double>(first_index + j);
    for (double value : rows) t.emplace_back(count, value);
    return t;
}

// The extraterrestrial spectrum on the 280 ... 4000 nm grid with a constant value.
inline numeric::Table FlatAm0(double value) {
    numeric::Table t(2);
    for (double nm = 280; nm <= 4000; nm += 1) {
        t[0].push_back(nm);
        t[1].push_back(value);
    }
    return t;
}

// Working absorption tables with every gas band of the mixed- and trace-gas
// models filled with the coefficient k in rows 1 (cross-section) and 0 in the
// temperature rows 2 and 3; Am0_ref flat at 1 W/m2/nm.
inline records::AtmosphericData SyntheticAtmosphericData(double k = 1e-4) {
    records::AtmosphericData d;
    d.Abs_ch4 = GasTable(1337, 2384, {k});
    d.Abs_co = GasTable(2030, 96, {k});
    d.Abs_co2 = GasTable(756, 2965, {k});
    d.Abs_n2 = GasTable(3365, 356, {k});
    d.Abs_n2o = GasTable(1670, 2051, {k});
    d.Abs_o2 = GasTable(347, 955, {k});
    d.Abs_o4 = GasTable(0, 1314, {k});
    d.Abs_hno3 = GasTable(0, 71, {k, 0});
    d.Abs_hno2 = GasTable(20, 98, {k});
    d.Abs_no = GasTable(2365, 101, {k});
    d.Abs_no2 = GasTable(0, 647, {k, 0});
    d.Abs_no3 = GasTable(120, 304, {k, 0});
    d.Abs_so2u = GasTable(0, 141, {k, 0});
    d.Abs_so2i = GasTable(3675, 46, {k});
    d.Abs_ch2o = GasTable(0, 121, {k, 0});
    d.Abs_nh3 = GasTable(1620, 2101, {k});
    d.Abs_clno = GasTable(0, 153, {k, 0, 0});
    d.Abs_bro = GasTable(16, 89, {k});
    d.Am0_ref = FlatAm0(1);
    d.Am0 = d.Am0_ref;
    return d;
}

// The filter curves and detector tables of atmParam.data. Each filter curve's
// row 1 holds its own centre wavelength / 1000 (0.365 for T365nm_10nm, ...), so
// a test can tell which curve a channel took; the detectors hold 0.5
// (BPW20RF), 0.25 (s2386) and 0.125 (InGaAs).
inline records::Data SyntheticFilterData() {
    records::Data d;
    d.T365nm_10nm = FlatCurve(0.365);
    d.T420nm_10nm = FlatCurve(0.420);
    d.T425nm_25nm = FlatCurve(0.425);
    d.T492nm_10nm = FlatCurve(0.492);
    d.T610nm_10nm = FlatCurve(0.610);
    d.T676nm_10nm = FlatCurve(0.676);
    d.T780nm_10nm = FlatCurve(0.780);
    d.T880nm_10nm = FlatCurve(0.880);
    d.T940nm_10nm = FlatCurve(0.940);
    d.T950nm_10nm = FlatCurve(0.950);
    d.T1250nm_25nm = FlatCurve(1.250);
    d.T1550nm_25nm = FlatCurve(1.550);
    d.Si_responsivity_BPW20RF = FlatCurve(0.5);
    d.Si_responsivity_s2386_44k = FlatCurve(0.25);
    d.Ingaas_responsivity_g12180 = FlatCurve(0.125);
    d.AM0_orvelle = FlatAm0(1);
    return d;
}

// Views of the filter curves of data, as LoadData sets them up.
inline records::Filter FilterViews(const records::Data& data) {
    records::Filter f;
    f.T365nm_10nm = &data.T365nm_10nm;
    f.T420nm_10nm = &data.T420nm_10nm;
    f.T425nm_25nm = &data.T425nm_25nm;
    f.T492nm_10nm = &data.T492nm_10nm;
    f.T610nm_10nm = &data.T610nm_10nm;
    f.T676nm_10nm = &data.T676nm_10nm;
    f.T780nm_10nm = &data.T780nm_10nm;
    f.T880nm_10nm = &data.T880nm_10nm;
    f.T940nm_10nm = &data.T940nm_10nm;
    f.T950nm_10nm = &data.T950nm_10nm;
    f.T1250nm_25nm = &data.T1250nm_25nm;
    f.T1550nm_25nm = &data.T1550nm_25nm;
    return f;
}

// Detector tables copied from data; a row's Vmet points at its silicon table.
inline records::Responses ResponsesOf(const records::Data& data) {
    records::Responses r;
    r.Si_responsivity_BPW20RF = data.Si_responsivity_BPW20RF;
    r.Si_responsivity_s2386_44k = data.Si_responsivity_s2386_44k;
    r.Ingaas_responsivity_g12180 = data.Ingaas_responsivity_g12180;
    return r;
}

}  // namespace testsupport
