// The instrument's part of the solver record: what the instrument set-up
// writes before a row is solved and every model step only reads. The
// instrument's kind and channels, the classification of its channels, its
// filters, detector areas and band responsivities, the wavelength grid and
// the model's constants.
//
// A row driver's record holds one (records::Vmet::setup); below the set-up it
// is passed on as a const reference. Spectral sequences have N elements,
// index i being 280 + i nm.
#pragma once

#include <cstdint>

#include "numeric/array.h"
#include "records/instrument_kind.h"

namespace records {

using numeric::Table;
using numeric::Vector;

struct InstrumentSetup {
    // Instrument.
    InstrumentKind Product_type = InstrumentKind::Direct;
    double Current_threshold = 0;  // uA (direct) or nA (global): smallest usable channel current
    Vector Filter_wavelength;      // nm: axis of the visible filter curves
    Vector Ir_Filter_wavelength;   // nm: axis of the infrared filter curves (global)
    Table Filter_transmission;     // dimensionless: visible channels' filter transmittance, channel order
    Table Ir_Filter_transmission;  // dimensionless: infrared channels' filter transmittance (global, 9 channels)
    Vector Channels;               // nm: nominal centre wavelength of every channel
    std::int64_t Number_of_vmet_channels = 0;  // count: 6 direct, 7 or 9 global
    double Photodiode_area = 0;     // mm2: silicon photodiode active area
    double Ir_Photodiode_area = 0;  // mm2: InGaAs photodiode active area (global)
    double G_vmet_factor = 0;       // dimensionless: global instrument scale factor, 2
    // The instrument's silicon detector table, one of the read-only reference
    // tables; chosen per row, so rows never share a choice.
    const Table* Si_responsivity = nullptr;

    // Classification of the channels.
    Vector Aerosols_channels;       // nm: centre wavelengths of the aerosol channels
    Vector Aerosols_channel_index;  // index: their positions in Channels
    std::int64_t Ozone_channel = 0;         // nm: 610
    double Ozone_channel_index = 0;         // index: its position in Channels
    std::int64_t Water_vapour_channel = 0;  // nm: 940
    double Water_vapour_channel_index = 0;  // index: its position in Channels
    std::int64_t Aerosols_channel_ozone_index_1 = 0;  // index: channel just below the ozone channel
    std::int64_t Aerosols_channel_ozone_index_2 = 0;  // index: channel just above it

    // Grid.
    std::int64_t N = 0;             // count: grid length, 3721
    std::int64_t N_half_band = 0;   // nm: half width of a channel's band window
    std::int64_t N_band = 0;        // count: 2 * N_half_band + 1 band points
    Vector Default_wavelength_array;  // nm: the grid 280 ... 4000, never changed

    // Bands: built by the band set-up from the filters, the detector and the
    // calibration corrected for the row's detector temperature.
    Table Channel_wavelength;       // nm: per channel, the wavelengths of its band window
    // Per channel, the calibrated responsivity over its band window: a channel's
    // current is the area x the sum of Am0 x transmittances x this, at 1 nm steps.
    Table Channel_responsivity;

    // Model constants.
    double Co2_ppm = 0;  // ppm: CO2 mixing ratio
    // atm-cm: pollution additions to the trace-gas columns.
    double Apol_ch2o = 0, Apol_hno2 = 0, Apol_hno3 = 0, Apol_no = 0, Apol_no2 = 0, Apol_no3 = 0, Apol_so2 = 0;
    double Loschmidt_constant = 0;  // molecules per cm3
    double Golden_ratio = 0;        // dimensionless: 0.61803398875
};

}  // namespace records
