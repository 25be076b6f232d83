/*
 * Turns an ozone column into optical depth and transmittance per wavelength, and retrieves the
 * column by matching a modelled channel current to the measured one. All steps share the row's
 * results: CalculateOzoneTemperature sets T_ozone there, and every later depth reads it, so it has
 * to run first. The retrieval also needs the Rayleigh, water vapour, mixed gas and trace gas
 * transmittances filled in beforehand. Depths are located by the first and last entries of
 * Wavelength_array, which the retrieval temporarily overwrites with the channel's band and then
 * restores before the final spectrum is computed.
 */
#include "atmosphere/ozone.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "atmosphere/airmass.h"
#include "atmosphere/angstrom_fit.h"
#include "atmosphere/channel_band.h"
#include "atmosphere/constants.h"
#include "atmosphere/golden_section.h"
#include "atmosphere/min_max.h"

namespace atmosphere {

namespace {

// Reference temperatures (K) of the UV (below 345 nm) and visible cross-sections.
constexpr double t_ref_uv = 228;
constexpr double t_ref_visible = 223;
constexpr std::int64_t uv_end = 345;        // first wavelength of the visible part
constexpr std::int64_t visible_end = 1091;  // last wavelength of the visible part
constexpr std::int64_t ir_start = 2470;     // first wavelength of the infrared part
constexpr double ozone_column_max = 2;      // atm-cm, upper end of the search
constexpr std::int64_t ozone_search_steps = 200;

// The optical depth of one wavelength for the working array [s, e].
struct OzoneDepth {
    // Held by reference, so the tables must outlive this object.
    const records::AtmosphericData& atm;
    double a = 0;      // air mass x column
    double L = 0;      // Loschmidt constant
    double g_uv = 0;   // 1 - T / 228
    double g_vis = 0;  // 1 - T / 223
    std::int64_t s = 0, e = 0;

    // Scales k1 by a temperature ratio that is 1 when g is 0, so at the reference temperature the
    // result is simply a * L * k1. The index is not checked here; at() rejects negative ones
    // beforehand.
    double crossSectionTerm(std::int64_t lambda, double g) const {
        const auto i = static_cast<std::size_t>(records::GridIndex(lambda));
        const double k1 = atm.Abs_o3u[1][i];
        const double k2 = atm.Abs_o3u[2][i];
        const double k3 = atm.Abs_o3u[3][i];
        return a * L * k1 * (k2 * g + 1) / (k3 * g + 1);
    }

    // Picks the table by wavelength: 344 nm uses the UV reference temperature, 345 to 1091 nm the
    // visible one, and 1092 to 2469 nm has no ozone absorption and gives 0.
    double at(std::int64_t lambda) const {
        if (lambda < s || lambda > e || records::GridIndex(lambda) < 0) return 0;
        if (lambda < uv_end) return s < uv_end ? crossSectionTerm(lambda, g_uv) : 0;
        if (lambda <= visible_end) return (e >= uv_end && s < visible_end) ? crossSectionTerm(lambda, g_vis) : 0;
        // The infrared row starts at 2470 nm, so that wavelength reads element 0. This part uses
        // neither the Loschmidt constant nor a temperature correction.
        if (lambda >= ir_start) return a * atm.Abs_o3i[1][static_cast<std::size_t>(lambda - ir_start)];
        return 0;
    }
};

OzoneDepth ozoneDepthFor(double ab_o3, double am_o3, const records::InstrumentSetup& setup,
                         const records::RowResults& results, const records::AtmosphericData& atmData) {
    // The remaining members keep their defaults, so s and e stay 0 when the working array is
    // empty.
    OzoneDepth d{atmData};
    d.a = am_o3 * ab_o3;
    d.L = setup.Loschmidt_constant;
    // At T_ozone = 223 K, g_vis is 0 while g_uv is 5 / 228, about 0.022.
    d.g_uv = 1 - results.T_ozone / t_ref_uv;
    d.g_vis = 1 - results.T_ozone / t_ref_visible;
    if (!results.Wavelength_array.empty()) {
        d.s = static_cast<std::int64_t>(results.Wavelength_array.front());
        d.e = static_cast<std::int64_t>(results.Wavelength_array.back());
    }
    return d;
}

void ozoneDepthAndTransmission(double ab_o3, double am_o3, const records::InstrumentSetup& setup,
                               const records::RowResults& results, const records::AtmosphericData& atmData,
                               numeric::Vector& depth, numeric::Vector& transmission) {
    const OzoneDepth d = ozoneDepthFor(ab_o3, am_o3, setup, results, atmData);
    const std::size_t n = results.Wavelength_array.size();
    depth.assign(n, 0.0);
    transmission.assign(n, 0.0);
    for (std::size_t k = 0; k < n; ++k) {
        // The wavelength is counted up from the first entry in 1 nm steps; later entries of the
        // array are not read, so they must follow the same spacing.
        depth[k] = d.at(d.s + static_cast<std::int64_t>(k));
        transmission[k] = std::exp(-depth[k]);
    }
}

// Copies only the common length and never resizes the target: a longer target keeps its tail.
void copyOver(const numeric::Vector& from, numeric::Vector& to) {
    const std::size_t n = std::min(from.size(), to.size());
    std::copy_n(from.begin(), n, to.begin());
}

}  // namespace

void CalculateOzoneTemperature(const records::RowInputs& inputs, const records::AtmosphericData& atmData,
                               records::RowResults& results) {
    const auto& tc = atmData.Tc_o3;
    // Row 0 holds the altitudes, rows 1 and 2 the coefficients, rows 3 and 4 the lower and upper
    // temperature limits.
    if (tc.size() < 5) return;
    const double z = inputs.Altitude / 1000;
    const double zf = std::floor(z);
    // Elements 0..100 are searched; the match and its successor are used.
    const std::size_t searched = std::min<std::size_t>(101, tc[0].size() > 0 ? tc[0].size() - 1 : 0);
    std::size_t i = 0;
    for (; i < searched; ++i) {
        // Exact comparison works because whole kilometres are represented exactly in a double.
        if (tc[0][i] == zf) break;
    }
    if (i == searched) return;
    for (std::size_t r = 1; r < 5; ++r) {
        if (tc[r].size() < i + 2) return;
    }
    const double tk = inputs.TemperatureKelvin;
    // Ozone temperature at the two neighbouring altitudes, each linear in the ambient temperature.
    // The line through them is then evaluated at z: at 1500 m, between rows for 1 and 2 km, the
    // result is the mean of t1 and t2.
    const double t1 = (1 - tc[2][i]) * tk - tc[1][i];
    const double t2 = (1 - tc[2][i + 1]) * tk - tc[1][i + 1];
    const double m = (t2 - t1) / (tc[0][i + 1] - tc[0][i]);
    const double b = t1 - tc[0][i] * m;
    results.T_ozone = m * z + b;
    // Both limits come from the lower row i, even when z lies close to the next one.
    if (results.T_ozone > tc[4][i]) results.T_ozone = tc[4][i];
    if (tc[3][i] > results.T_ozone) results.T_ozone = tc[3][i];
}

void ozoneAbsorption(double ab_o3, double am_o3, const records::InstrumentSetup& setup,
                     const records::AtmosphericData& atmData, records::RowResults& results) {
    ozoneDepthAndTransmission(ab_o3, am_o3, setup, results, atmData, results.Ozone_optical_depth,
                              results.Ozone_transmission);
}

void ExtractOzoneAbsorption(const records::InstrumentSetup& setup, const records::RowInputs& inputs,
                            const records::AtmosphericData& atmData, double elevationDeg, std::int64_t month,
                            std::int64_t numVMET, records::RowResults& results) {
    const double am_o3 = calculateAirmass(Constituent::O3, elevationDeg, setup.Product_type);
    const double am_aer = calculateAirmass(Constituent::Aerosols, elevationDeg, setup.Product_type);
    copyOver(setup.Default_wavelength_array, results.Wavelength_array);

    // Climatological first guess, DU -> atm-cm.
    if (numVMET < 0 || static_cast<std::size_t>(numVMET) >= atmData.MonthlyO3.size() || month < 1 ||
        static_cast<std::size_t>(month) > atmData.MonthlyO3[static_cast<std::size_t>(numVMET)].size()) {
        // Ab_o3 and the ozone arrays still hold their earlier values here; only the working
        // wavelengths have been reset.
        records::NoteStepFault(results, "ozone retrieval: no ozone climatology for site " + std::to_string(numVMET) +
                                           ", month " + std::to_string(month));
        return;
    }
    // Month 1 is element 0; 300 DU becomes 0.3 atm-cm.
    const double ab_clim = atmData.MonthlyO3[static_cast<std::size_t>(numVMET)][static_cast<std::size_t>(month - 1)] / 1000;
    ozoneAbsorption(ab_clim, am_o3, setup, atmData, results);
    // The guess is the same column on the same grid: the same arrays.
    results.Ozone_optical_depth_guess = results.Ozone_optical_depth;
    results.Ozone_transmission_guess = results.Ozone_transmission;

    // Aerosol law between the channels just below and just above 610 nm.
    const std::int64_t below = setup.Aerosols_channel_ozone_index_1;
    const std::int64_t above = setup.Aerosols_channel_ozone_index_2;
    approximateAlphaAndBeta(below, above, am_aer, setup, inputs, results);
    optimizeAlphaAndBeta(0, below, above, am_aer, 0.001, setup, inputs, results);

    // Ozone channel band: weights without ozone, aerosol transmittance of band 0.
    const std::int64_t h = setup.N_half_band;
    // The band is symmetric about the channel: a half band of 5 gives 11 points.
    const std::size_t n = static_cast<std::size_t>(2 * h + 1);
    const auto oz = static_cast<std::size_t>(setup.Ozone_channel_index);
    const std::int64_t first = records::GridIndex(setup.Ozone_channel - h);
    // These checks must precede the band loops, since weight has room for max_band_points values
    // only and the rows are indexed without further tests.
    if (n > max_band_points || first < 0 || oz >= setup.Channel_responsivity.size() || oz >= setup.Channel_wavelength.size() ||
        oz >= inputs.Channel_current.size() || setup.Channel_responsivity[oz].size() < n ||
        setup.Channel_wavelength[oz].size() < n || results.Alpha_array_um.empty() || results.Beta_array_um.empty()) {
        records::NoteStepFault(results, "ozone retrieval: no band data for the " + std::to_string(setup.Ozone_channel) +
                                           " nm channel");
        return;
    }
    const double alpha0 = results.Alpha_array_um[0];
    const double beta0 = results.Beta_array_um[0];
    for (std::size_t t = 0; t < n; ++t) {
        const std::size_t j = static_cast<std::size_t>(first) + t;
        const double um = results.Wavelength_array[j] / 1000;
        // Angstrom law with the wavelength in micrometres: at 1000 nm the power is 1 and the depth
        // is beta0 times the air mass. Only the band's elements are replaced.
        results.Aerosols_transmission[j] = std::exp(((-am_aer) * beta0) * std::pow(um, -alpha0));
    }
    std::array<double, max_band_points> weight{};
    // A failure returns before the working wavelengths are overwritten, leaving Ab_o3 unchanged
    // and the climatological spectrum in the ozone arrays.
    if (!ChannelBandWeights(setup, inputs, oz, setup.Photodiode_area, first, n,
                            {&results.Rayleigh_transmission, &results.Water_vapour_transmission,
                             &results.Mixed_gases_transmission, &results.Trace_gases_transmission,
                             &results.Aerosols_transmission},
                            weight.data()))
        return;
    const double current = inputs.Channel_current[oz];

    // During the search the working wavelengths start at the band, so ozone
    // depth element t belongs to band point t.
    std::copy_n(setup.Channel_wavelength[oz].begin(), std::min(n, results.Wavelength_array.size()),
                results.Wavelength_array.begin());
    // Limits the sum to the weights that were computed, and a negative N_band to 0.
    const std::size_t n_band = std::min(n, static_cast<std::size_t>(std::max<std::int64_t>(setup.N_band, 0)));
    // Percent deviation of the measured current from the modelled one: 1.9 against 2.0 gives 5.
    // More ozone lowers the modelled sum, so the search looks for the column where the two agree.
    const auto objective = [&](double ab) {
        const OzoneDepth d = ozoneDepthFor(ab, am_o3, setup, results, atmData);
        double s = 0;
        for (std::size_t t = 0; t < n_band; ++t) {
            s = s + weight[t] * std::exp(-d.at(d.s + static_cast<std::int64_t>(t)));
        }
        return std::abs(current / s - 1) * 100;
    };
    const GoldenResult r =
        goldenSectionSearch(0.0, ozone_column_max, setup.Golden_ratio, ozone_search_steps, GoldenTie::MoveLow,
                            objective);
    // Takes the midpoint of the final bracket. Without convergence the previous Ab_o3 is kept, and
    // the limits below apply to it as well.
    if (r.converged) results.Ab_o3 = 0.5 * (r.high + r.low);
    results.Ab_o3 = minOf(maxOf(results.Ab_o3, 0), ozone_column_max);

    // Must come before the final call, which would otherwise count its wavelengths from the start
    // of the band instead of the grid.
    copyOver(setup.Default_wavelength_array, results.Wavelength_array);
    ozoneAbsorption(results.Ab_o3, am_o3, setup, atmData, results);
}

}  // namespace atmosphere
