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
    double Current_threshold = 0;  // uA (direct) or nA (global): smallest usable channel current
    Vector Filter_wavelength;      // nm: axis of the visible filter curves
    Vector Ir_Filter_wavelength;   // nm: axis of the infrared filter curves (global)
    Table Filter_transmission;     // dimensionless: visible channels' filter transmittance, channel order
    Table Ir_Filter_transmission;  // dimensionless: infrared channels' filter transmittance (global, 9 channels)
    Vector Channels;               // nm: nominal centre wavelength of every channel
    std::int64_t Number_of_aerosols_channels = 0;  // count: channels of the current aerosol fit
    std::int64_t Number_of_vmet_channels = 0;      // count: 6 direct, 7 or 9 global
    double Photodiode_area = 0;     // mm2: silicon photodiode active area
    double Ir_Photodiode_area = 0;  // mm2: InGaAs photodiode active area (global)
    Vector Aerosols_channels;       // nm: centre wavelengths of the aerosol channels
    Vector Aerosols_channel_index;  // index: their positions in Channels
    Vector Alpha_array_um;          // dimensionless: Angstrom exponent per aerosol channel interval
    Vector Beta_array_um;           // dimensionless: Angstrom turbidity per interval (optical depth at 1 um)
    std::int64_t N = 0;             // count: grid length, 3721
    std::int64_t N_half_band = 0;   // nm: half width of a channel's band window
    std::int64_t N_band = 0;        // count: 2 * N_half_band + 1 band points
    Vector Wavelength_array;        // nm: working wavelengths; retrievals borrow its first elements
    Vector Default_wavelength_array;  // nm: the grid 280 ... 4000, never changed
    double G_vmet_factor = 0;       // dimensionless: global instrument scale factor, 2
    // The instrument's silicon detector table, one of the read-only reference
    // tables; chosen per row, so rows never share a choice.
    const Table* Si_responsivity = nullptr;

    // Spectral transmittances (dimensionless, 0 to 1; -1 where not available)
    // and optical depths (dimensionless), N values on the grid.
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
    double Co2_ppm = 0;  // ppm: CO2 mixing ratio
    double Ab_o3 = 0;    // atm-cm: total ozone column
    double Ab_h2o = 0;   // cm: precipitable water
    // atm-cm: pollution additions to the trace-gas columns.
    double Apol_ch2o = 0, Apol_hno2 = 0, Apol_hno3 = 0, Apol_no = 0, Apol_no2 = 0, Apol_no3 = 0, Apol_so2 = 0;
    double Alpha_approximated = 0;          // dimensionless: Angstrom exponent of the first fit stage
    double Beta_approximated = 0;           // dimensionless: Angstrom turbidity of the first fit stage
    std::int64_t Ozone_channel = 0;         // nm: 610
    double Ozone_channel_index = 0;         // index: its position in Channels
    std::int64_t Water_vapour_channel = 0;  // nm: 940
    double Water_vapour_channel_index = 0;  // index: its position in Channels
    double Loschmidt_constant = 0;          // molecules per cm3
    double T_ozone = 0;                     // K: effective ozone temperature
    Table Am0;                      // row 0 nm, row 1 W/m2/nm: extraterrestrial spectrum at the day's distance
    double Golden_ratio = 0;        // dimensionless: 0.61803398875
    Table Channel_wavelength;       // nm: per channel, the wavelengths of its band window
    // Per channel, the calibrated responsivity over its band window: a channel's
    // current is the area x the sum of Am0 x transmittances x this, at 1 nm steps.
    Table Channel_responsivity;
    double Aerosols_optimization_accuracy = 0;        // percent: band difference the simplex reached
    std::int64_t Aerosols_channel_ozone_index_1 = 0;  // index: channel just below the ozone channel
    std::int64_t Aerosols_channel_ozone_index_2 = 0;  // index: channel just above it
    Vector Channel_current;          // uA (direct) or nA (global): measured current of every channel
    double R = 0;                    // AU: Earth-Sun distance
    double Temperature = 0;          // degC: detector temperature minus the reference
    double PressureRatio = 0;        // dimensionless: station pressure / 101.325 kPa
    double TemperatureRatio = 0;     // dimensionless: (ambient degC + 273.15) / 273.15
    double TemperatureKelvin = 0;    // K: ambient temperature
    double Altitude = 0;             // m: site altitude
    double AmbientPressure_kpa = 0;  // kPa: station pressure

    // Diffuse and cloud model (global instrument), N values on the grid.
    Vector Asymetric_factor;                        // dimensionless: aerosol asymmetry factor
    Vector Aerosols_optical_depth_simulated;        // dimensionless: reference aerosol optical depth
    Vector Aerosols_optical_depth_scattered;        // dimensionless: its scattering part
    Vector Aerosol_optical_depth_absorbed;          // dimensionless: its absorbing part
    Vector Aerosols_transmission_scattered;         // dimensionless
    Vector Aerosols_transmission_absorbed_diffuse;  // dimensionless, along the diffuse air mass
    Vector Fda00, Fdazt;                            // dimensionless: multiple-scattering factors
    Vector AM0_absorbed_irradiance;                 // W/m2/nm: horizontal irradiance after the absorbers
    Vector Water_vapour_transmission_diffuse;       // dimensionless
    Vector Diffuse_aerosols_transmission;           // W/m2/nm: aerosol-scattered diffuse irradiance
    Vector Diffuse_rayleigh_transmission;           // W/m2/nm: Rayleigh-scattered diffuse irradiance
    Vector Diffuse_irradiance;                      // W/m2/nm: diffuse horizontal irradiance
    Vector Aerosols_optical_depth_7ch;              // dimensionless: extended-channel aerosol fit
    Vector Aerosols_transmission_7ch;               // dimensionless
    Vector Vmet_spectrum_7ch;                       // W/m2/nm: clear-sky spectrum with that aerosol
    double Ratio_1250nm = 0;                        // dimensionless: solved / clear-sky spectrum at 1250 nm
    double Ratio_1550nm = 0;                        // dimensionless: the same at 1550 nm
    bool Cloudy = false;                            // the 1550 nm ratio shows cloud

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
