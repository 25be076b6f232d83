// The working record of one row's inversion: the instrument, the wavelength
// grid, the measured currents, the atmospheric state being solved for and
// every spectral transmittance and optical depth of the model.
//
// The row driver creates one zeroed record per row; the instrument set-up
// completes it and every model step reads its inputs from it and leaves its
// results in named fields. Spectral sequences have N elements, index i being
// 280 + i nm. The record owns all its sequences.
#pragma once

#include <cstdint>
#include <string>

#include "numeric/array.h"
#include "records/error.h"
#include "records/instrument_kind.h"

namespace records {

using numeric::Table;
using numeric::Vector;

struct Vmet {
    // Instrument and grid.
    InstrumentKind Product_type = InstrumentKind::Direct;
    double Current_threshold = 0;  // smallest usable channel current
    Vector Filter_wavelength;      // axis (nm) of the visible filter curves
    Vector Ir_Filter_wavelength;   // axis (nm) of the infrared filter curves (global)
    Table Filter_transmission;     // visible channels' filter transmittance, channel order
    Table Ir_Filter_transmission;  // infrared channels' filter transmittance (global, 9 channels)
    Vector Channels;               // nominal centre wavelength (nm) of every channel
    std::int64_t Number_of_aerosols_channels = 0;
    std::int64_t Number_of_vmet_channels = 0;
    double Photodiode_area = 0;     // silicon photodiode active area
    double Ir_Photodiode_area = 0;  // InGaAs photodiode active area (global)
    Vector Aerosols_channels;       // centre wavelengths of the aerosol channels
    Vector Aerosols_channel_index;  // their positions in Channels
    Vector Alpha_array_um;          // Angstrom exponent per aerosol channel interval
    Vector Beta_array_um;           // Angstrom turbidity per aerosol channel interval
    std::int64_t N = 0;             // grid length, 3721
    std::int64_t N_half_band = 0;   // half width (nm) of a channel's band window
    std::int64_t N_band = 0;        // 2 * N_half_band + 1
    Vector Wavelength_array;        // working wavelengths (nm); retrievals borrow its first elements
    Vector Default_wavelength_array;  // the grid 280 ... 4000 nm, never changed
    double G_vmet_factor = 0;       // global instrument scale factor, 2
    // The instrument's silicon detector table, one of the read-only reference
    // tables; chosen per row, so rows never share a choice.
    const Table* Si_responsivity = nullptr;

    // Spectral transmittances and optical depths.
    Vector Rayleigh_transmission;
    Vector Rayleigh_optical_depth;
    Vector Mixed_gases_transmission;
    Vector Mixed_gases_optical_depth;
    Vector Trace_gases_transmission;
    Vector Trace_gases_optical_depth;
    Vector Ozone_transmission;
    Vector Ozone_optical_depth;
    Vector Ozone_transmission_guess;
    Vector Ozone_optical_depth_guess;
    Vector Aerosols_transmission;
    Vector Aerosols_optical_depth;
    Vector Water_vapour_transmission;

    // Atmospheric state and constants.
    double Co2_ppm = 0;
    double Ab_o3 = 0;   // total ozone, atm-cm
    double Ab_h2o = 0;  // precipitable water, cm
    double Apol_ch2o = 0, Apol_hno2 = 0, Apol_hno3 = 0, Apol_no = 0, Apol_no2 = 0, Apol_no3 = 0, Apol_so2 = 0;
    double Alpha_approximated = 0;
    double Beta_approximated = 0;
    std::int64_t Ozone_channel = 0;  // 610 nm
    double Ozone_channel_index = 0;
    std::int64_t Water_vapour_channel = 0;  // 940 nm
    double Water_vapour_channel_index = 0;
    double Loschmidt_constant = 0;  // molecules per cm3
    double T_ozone = 0;             // effective ozone temperature
    std::string Cloud_type;         // "ice", "mix" or "water" (global)
    Table Am0;                      // row 0 wavelengths, row 1 extraterrestrial W/m2/nm at the day's distance
    double Golden_ratio = 0;        // 0.61803398875
    Table Channel_wavelength;       // per channel, the wavelengths of its band window
    Table Channel_responsivity;     // per channel, the responsivity over its band window
    double Aerosols_optimization_accuracy = 0;
    std::int64_t Aerosols_channel_ozone_index_1 = 0;  // channel just below the ozone channel
    std::int64_t Aerosols_channel_ozone_index_2 = 0;  // channel just above it
    Vector Channel_current;          // measured current of every channel
    double R = 0;                    // Earth-Sun distance, AU
    double Temperature = 0;          // detector temperature minus the reference, degC
    double PressureRatio = 0;        // station pressure / 101.325 kPa
    double TemperatureRatio = 0;     // (ambient degC + 273.15) / 273.15
    double TemperatureKelvin = 0;    // ambient temperature, K
    double Altitude = 0;             // site altitude, m
    double AmbientPressure_kpa = 0;  // station pressure, kPa

    // Diffuse and cloud model (global instrument).
    Vector Asymetric_factor;
    Vector Aerosols_optical_depth_simulated;
    Vector Aerosols_optical_depth_scattered;
    Vector Aerosol_optical_depth_absorbed;
    Vector Aerosols_transmission_scattered;
    Vector Aerosols_transmission_absorbed_diffuse;
    Vector Fda00, Fdazt;
    Vector AM0_absorbed_irradiance;
    Vector Water_vapour_transmission_diffuse;
    Vector Diffuse_aerosols_transmission;
    Vector Diffuse_rayleigh_transmission;
    Vector Diffuse_irradiance;
    Vector Aerosols_optical_depth_7ch;
    Vector Aerosols_transmission_7ch;
    Vector Vmet_spectrum_7ch;
    double Ratio_1250nm = 0;
    double Ratio_1550nm = 0;
    bool Cloudy = false;

    // The first model step that could not run for want of band data (a
    // channel window outside the record's arrays); the solver returns it as
    // the row's error instead of a spectrum built without that step.
    MaybeError Step_fault;
};

// Records a step's fault unless an earlier step already recorded one.
inline void NoteStepFault(Vmet& vmet, std::string text) {
    if (!vmet.Step_fault) vmet.Step_fault = Error{std::move(text)};
}

}  // namespace records
