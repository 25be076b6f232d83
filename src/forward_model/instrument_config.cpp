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
    vmet.setup.Product_type = instrument.kind;
    vmet.setup.Current_threshold = instrument.currentThreshold;
    vmet.setup.N_half_band = instrument.halfBand;
    vmet.setup.Photodiode_area = instrument.photodiodeArea;
    vmet.setup.Ir_Photodiode_area = instrument.irPhotodiodeArea;
    vmet.setup.G_vmet_factor = instrument.gVmetFactor;
    vmet.setup.Number_of_vmet_channels = static_cast<std::int64_t>(instrument.channelCount());
    vmet.results.Number_of_aerosols_channels = instrument.aerosolChannels;
    vmet.setup.Channels = instrument.channels;
    // An instrument with an InGaAs photodiode takes the infrared wavelength
    // axis, also when it carries no infrared channel (seven-channel global).
    const bool infrared = instrument.irPhotodiodeArea != 0;

    const numeric::Vector* row = nullptr;
    if (auto fault = curveRow(filters, kVisibleAxis, 0, row)) return fault;
    vmet.setup.Filter_wavelength = *row;
    vmet.setup.Ir_Filter_wavelength.clear();
    if (infrared) {
        if (auto fault = curveRow(filters, kInfraredAxis, 0, row)) return fault;
        vmet.setup.Ir_Filter_wavelength = *row;
    }

    vmet.setup.Filter_transmission.clear();
    vmet.setup.Ir_Filter_transmission.clear();
    for (std::size_t i = 0; i < instrument.channelCount(); ++i) {
        if (auto fault = curveRow(filters, instrument.filters[i], 1, row)) return fault;
        if (i < instrument.firstInfraredChannel) {
            vmet.setup.Filter_transmission.push_back(*row);
        } else {
            vmet.setup.Ir_Filter_transmission.push_back(*row);
        }
    }
    return std::nullopt;
}

void initVMET(records::Vmet& vmet, const numeric::Table& am0_ref) {
    vmet.setup.N = records::kGridLength;
    vmet.setup.N_band = 2 * vmet.setup.N_half_band + 1;
    vmet.results.Wavelength_array = numeric::Array(records::kGridFirstWavelength, records::kGridLastWavelength, 1);
    vmet.setup.Default_wavelength_array = vmet.results.Wavelength_array;

    const auto n = static_cast<std::size_t>(vmet.setup.N);
    for (numeric::Vector* ones : {&vmet.results.Rayleigh_transmission, &vmet.results.Rayleigh_optical_depth,
                                &vmet.results.Mixed_gases_transmission, &vmet.results.Trace_gases_transmission,
                                &vmet.results.Ozone_transmission, &vmet.results.Aerosols_transmission,
                                &vmet.results.Water_vapour_transmission}) {
        ones->assign(n, 1.0);
    }
    vmet.results.Mixed_gases_optical_depth.clear();
    vmet.results.Trace_gases_optical_depth.clear();
    vmet.results.Ozone_optical_depth.clear();
    vmet.results.Aerosols_optical_depth.clear();

    vmet.setup.Co2_ppm = 400;
    vmet.results.Ab_o3 = 0;
    vmet.results.Ab_h2o = 0;
    vmet.setup.Apol_ch2o = vmet.setup.Apol_hno2 = vmet.setup.Apol_hno3 = vmet.setup.Apol_no = vmet.setup.Apol_no2 = vmet.setup.Apol_no3 =
        vmet.setup.Apol_so2 = 0;
    vmet.results.Beta_approximated = 0;
    vmet.setup.Ozone_channel = 610;
    vmet.setup.Ozone_channel_index = 0;
    vmet.setup.Water_vapour_channel = 940;
    vmet.setup.Water_vapour_channel_index = 0;
    vmet.setup.Loschmidt_constant = 1e19 * 2.6867775;  // molecules per cm3 at 0 degC, 1 atm
    vmet.results.T_ozone = 0;
    vmet.setup.Golden_ratio = 0.61803398875;

    vmet.setup.Channel_wavelength.clear();
    vmet.setup.Channel_responsivity.clear();
    vmet.results.Aerosols_optimization_accuracy = 0;
    vmet.setup.Aerosols_channel_ozone_index_1 = 0;
    vmet.setup.Aerosols_channel_ozone_index_2 = 0;

    const std::int64_t aerosols = vmet.results.Number_of_aerosols_channels;
    vmet.setup.Aerosols_channels = numeric::ArrayOf(0, aerosols);
    vmet.setup.Aerosols_channel_index = numeric::ArrayOf(0, aerosols);
    vmet.results.Alpha_array_um = numeric::ArrayOf(0, aerosols);
    vmet.results.Beta_array_um = numeric::ArrayOf(0, aerosols);

    // Extraterrestrial spectrum at the day's Earth-Sun distance: inverse square law.
    vmet.inputs.Am0 = numeric::Mat(2, vmet.setup.N, 0);
    if (am0_ref.size() >= 2) {
        vmet.inputs.Am0[0] = am0_ref[0];
        vmet.inputs.Am0[1] = ExtraterrestrialAt(am0_ref[1], vmet.inputs.R);
    }
}

numeric::Vector ExtraterrestrialAt(const numeric::Vector& am0AtOneAu, double R) {
    return numeric::AmulNum(am0AtOneAu, std::pow(R, -2.0));
}

void determineAerosolsChannelIndice(records::Vmet& vmet) {
    const std::int64_t slots = vmet.results.Number_of_aerosols_channels;
    vmet.setup.Aerosols_channel_index = numeric::ArrayOf(0, slots);
    if (static_cast<std::int64_t>(vmet.setup.Aerosols_channels.size()) < slots) vmet.setup.Aerosols_channels.resize(slots, 0);

    std::int64_t a = 0;
    for (std::size_t n = 0; n < vmet.setup.Channels.size(); ++n) {
        const double wavelength = vmet.setup.Channels[n];
        const std::int64_t c = std::isfinite(wavelength) ? static_cast<std::int64_t>(std::trunc(wavelength)) : -1;
        if (c == vmet.setup.Ozone_channel) {
            vmet.setup.Aerosols_channel_ozone_index_1 = a - 1;
            vmet.setup.Aerosols_channel_ozone_index_2 = a + 1;
            vmet.setup.Ozone_channel_index = static_cast<double>(n);
        } else if (c == vmet.setup.Water_vapour_channel || c == kAlternateWaterVapourChannel) {
            // The retrieval centres its band on Water_vapour_channel: follow the filter.
            vmet.setup.Water_vapour_channel = c;
            vmet.setup.Water_vapour_channel_index = static_cast<double>(n);
        } else if (a < slots) {
            vmet.setup.Aerosols_channel_index[a] = static_cast<double>(n);
            vmet.setup.Aerosols_channels[a] = wavelength;
            ++a;
        }
    }
}

}  // namespace forward_model
