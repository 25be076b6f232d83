#include "forward_model/instrument_config.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "records/records.h"

namespace forward_model {

namespace {

using FilterCurve = instrument::FilterCurve;
using F = records::Filter;

const char* curveName(FilterCurve curve) {
    constexpr std::pair<FilterCurve, const char*> names[] = {
        {&F::T365nm_10nm, "T365nm_10nm"},   {&F::T420nm_10nm, "T420nm_10nm"},   {&F::T425nm_25nm, "T425nm_25nm"},
        {&F::T492nm_10nm, "T492nm_10nm"},   {&F::T610nm_10nm, "T610nm_10nm"},   {&F::T676nm_10nm, "T676nm_10nm"},
        {&F::T780nm_10nm, "T780nm_10nm"},   {&F::T880nm_10nm, "T880nm_10nm"},   {&F::T940nm_10nm, "T940nm_10nm"},
        {&F::T950nm_10nm, "T950nm_10nm"},   {&F::T1250nm_25nm, "T1250nm_25nm"}, {&F::T1550nm_25nm, "T1550nm_25nm"},
    };
    for (const auto& [c, name] : names) {
        if (c == curve) return name;
    }
    return "?";
}

// Row `row` of a filter curve, or a fault naming the curve.
records::MaybeError curveRow(const records::Filter& filters, FilterCurve curve, std::size_t row,
                               const numeric::Vector*& out) {
    const numeric::Table* table = filters.*curve;
    if (table == nullptr || table->size() <= row) {
        return records::Error{std::string("atmParam.data: filter curve ") + curveName(curve) + " has no row " +
                                std::to_string(row)};
    }
    out = &(*table)[row];
    return std::nullopt;
}

// The wavelength-axis row every channel of a kind reads: the visible axis is
// row 0 of the 610 nm curve, the infrared one row 0 of the 1250 nm curve.
constexpr FilterCurve kVisibleAxis = &F::T610nm_10nm;
constexpr FilterCurve kInfraredAxis = &F::T1250nm_25nm;

// A second water-vapour channel wavelength: instruments of serials 112 to 117
// carry a 950 nm filter in place of the 940 nm one.
constexpr std::int64_t kAlternateWaterVapourChannel = 950;

}  // namespace

records::MaybeError configureInstrument(records::Vmet& vmet, const instrument::Instrument& instrument,
                                        const records::Filter& filters) {
    vmet.Product_type = instrument.kind;
    vmet.Current_threshold = instrument.currentThreshold;
    vmet.N_half_band = instrument.halfBand;
    vmet.Photodiode_area = instrument.photodiodeArea;
    vmet.Ir_Photodiode_area = instrument.irPhotodiodeArea;
    vmet.G_vmet_factor = instrument.gVmetFactor;
    vmet.Number_of_vmet_channels = static_cast<std::int64_t>(instrument.channelCount());
    vmet.Number_of_aerosols_channels = instrument.aerosolChannels;
    vmet.Channels = instrument.channels;
    // An instrument with an InGaAs photodiode takes the infrared wavelength
    // axis, also when it carries no infrared channel (seven-channel global).
    const bool infrared = instrument.irPhotodiodeArea != 0;

    const numeric::Vector* row = nullptr;
    if (auto fault = curveRow(filters, kVisibleAxis, 0, row)) return fault;
    vmet.Filter_wavelength = *row;
    vmet.Ir_Filter_wavelength.clear();
    if (infrared) {
        if (auto fault = curveRow(filters, kInfraredAxis, 0, row)) return fault;
        vmet.Ir_Filter_wavelength = *row;
    }

    vmet.Filter_transmission.clear();
    vmet.Ir_Filter_transmission.clear();
    for (std::size_t i = 0; i < instrument.channelCount(); ++i) {
        if (auto fault = curveRow(filters, instrument.filters[i], 1, row)) return fault;
        if (i < instrument.firstInfraredChannel) {
            vmet.Filter_transmission.push_back(*row);
        } else {
            vmet.Ir_Filter_transmission.push_back(*row);
        }
    }
    return std::nullopt;
}

void initVMET(records::Vmet& vmet, const numeric::Table& am0_ref) {
    vmet.N = records::kGridLength;
    vmet.N_band = 2 * vmet.N_half_band + 1;
    vmet.Wavelength_array = numeric::Array(records::kGridFirstWavelength, records::kGridLastWavelength, 1);
    vmet.Default_wavelength_array = vmet.Wavelength_array;

    const auto n = static_cast<std::size_t>(vmet.N);
    for (numeric::Vector* ones : {&vmet.Rayleigh_transmission, &vmet.Rayleigh_optical_depth,
                                &vmet.Mixed_gases_transmission, &vmet.Trace_gases_transmission,
                                &vmet.Ozone_transmission, &vmet.Aerosols_transmission,
                                &vmet.Water_vapour_transmission}) {
        ones->assign(n, 1.0);
    }
    vmet.Mixed_gases_optical_depth.clear();
    vmet.Trace_gases_optical_depth.clear();
    vmet.Ozone_optical_depth.clear();
    vmet.Aerosols_optical_depth.clear();

    vmet.Co2_ppm = 400;
    vmet.Ab_o3 = 0;
    vmet.Ab_h2o = 0;
    vmet.Apol_ch2o = vmet.Apol_hno2 = vmet.Apol_hno3 = vmet.Apol_no = vmet.Apol_no2 = vmet.Apol_no3 =
        vmet.Apol_so2 = 0;
    vmet.Beta_approximated = 0;
    vmet.Ozone_channel = 610;
    vmet.Ozone_channel_index = 0;
    vmet.Water_vapour_channel = 940;
    vmet.Water_vapour_channel_index = 0;
    vmet.Loschmidt_constant = 1e19 * 2.6867775;  // molecules per cm3 at 0 degC, 1 atm
    vmet.T_ozone = 0;
    vmet.Golden_ratio = 0.61803398875;

    vmet.Channel_wavelength.clear();
    vmet.Channel_responsivity.clear();
    vmet.Aerosols_optimization_accuracy = 0;
    vmet.Aerosols_channel_ozone_index_1 = 0;
    vmet.Aerosols_channel_ozone_index_2 = 0;

    const std::int64_t aerosols = vmet.Number_of_aerosols_channels;
    vmet.Aerosols_channels = numeric::ArrayOf(0, aerosols);
    vmet.Aerosols_channel_index = numeric::ArrayOf(0, aerosols);
    vmet.Alpha_array_um = numeric::ArrayOf(0, aerosols);
    vmet.Beta_array_um = numeric::ArrayOf(0, aerosols);

    // Extraterrestrial spectrum at the day's Earth-Sun distance: inverse square law.
    vmet.Am0 = numeric::Mat(2, vmet.N, 0);
    if (am0_ref.size() >= 2) {
        vmet.Am0[0] = am0_ref[0];
        vmet.Am0[1] = ExtraterrestrialAt(am0_ref[1], vmet.R);
    }
}

numeric::Vector ExtraterrestrialAt(const numeric::Vector& am0AtOneAu, double R) {
    return numeric::AmulNum(am0AtOneAu, std::pow(R, -2.0));
}

void determineAerosolsChannelIndice(records::Vmet& vmet) {
    const std::int64_t slots = vmet.Number_of_aerosols_channels;
    vmet.Aerosols_channel_index = numeric::ArrayOf(0, slots);
    if (static_cast<std::int64_t>(vmet.Aerosols_channels.size()) < slots) vmet.Aerosols_channels.resize(slots, 0);

    std::int64_t a = 0;
    for (std::size_t n = 0; n < vmet.Channels.size(); ++n) {
        const double wavelength = vmet.Channels[n];
        const std::int64_t c = std::isfinite(wavelength) ? static_cast<std::int64_t>(std::trunc(wavelength)) : -1;
        if (c == vmet.Ozone_channel) {
            vmet.Aerosols_channel_ozone_index_1 = a - 1;
            vmet.Aerosols_channel_ozone_index_2 = a + 1;
            vmet.Ozone_channel_index = static_cast<double>(n);
        } else if (c == vmet.Water_vapour_channel || c == kAlternateWaterVapourChannel) {
            // The retrieval centres its band on Water_vapour_channel: follow the filter.
            vmet.Water_vapour_channel = c;
            vmet.Water_vapour_channel_index = static_cast<double>(n);
        } else if (a < slots) {
            vmet.Aerosols_channel_index[a] = static_cast<double>(n);
            vmet.Aerosols_channels[a] = wavelength;
            ++a;
        }
    }
}

}  // namespace forward_model
