// What the model steps of one row write: every spectral transmittance and
// optical depth, the retrieved columns and aerosol laws, the working
// wavelengths, the diffuse-sky and cloud model, and the first step fault.
//
// A step takes this record as its only mutable argument; the fields it
// reads here are results of the steps before it. Spectral sequences have N
// elements, index i being 280 + i nm.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "numeric/array.h"
#include "records/error.h"

namespace records {

using numeric::Table;
using numeric::Vector;

struct RowResults {
    // Working wavelengths (nm); retrievals borrow its first elements for a
    // channel's band and restore the grid afterwards.
    Vector Wavelength_array;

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

    // Retrieved atmospheric state.
    double Ab_o3 = 0;    // atm-cm: total ozone column
    double Ab_h2o = 0;   // cm: precipitable water
    double T_ozone = 0;  // K: effective ozone temperature
    // count: channels of the current aerosol fit (the instrument's aerosol
    // channels until the first aerosol pass sets its own).
    std::int64_t Number_of_aerosols_channels = 0;
    Vector Alpha_array_um;                     // dimensionless: Angstrom exponent per aerosol channel interval
    Vector Beta_array_um;                      // dimensionless: Angstrom turbidity per interval (optical depth at 1 um)
    double Alpha_approximated = 0;             // dimensionless: Angstrom exponent of the first fit stage
    double Beta_approximated = 0;              // dimensionless: Angstrom turbidity of the first fit stage
    double Aerosols_optimization_accuracy = 0;  // percent: band difference the simplex reached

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
inline void NoteStepFault(RowResults& results, std::string text) {
    if (!results.Step_fault) results.Step_fault = Error{std::move(text)};
}

}  // namespace records
