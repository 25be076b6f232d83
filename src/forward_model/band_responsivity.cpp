/*
 * Builds, for each channel of an instrument, the wavelengths of its band window and the
 * responsivity at each of them: filter curve times detector curve, divided by the calibration
 * factor and corrected for temperature. The number of temperature coefficients picks the
 * correction law, and the law together with the channel index picks the silicon or the InGaAs
 * tables. Every window is checked against the tables it will index before a row is added, and the
 * results go into the same setup object that supplies the inputs.
 */
#include "forward_model/band_responsivity.h"

#include <cmath>
#include <string>


namespace forward_model {

namespace {

// Filter curves and detector tables share a 1 nm grid whose index k is 300 + k nm.
constexpr double kTableFirstWavelength = 300;
// Under the exponential law, channels from index 7 on use the infrared tables, whose filter rows
// start again at 0: channel index 8 reads row 1.
constexpr std::size_t kFirstInfraredChannel = 7;
constexpr std::size_t kLinearLawCoefficients = 6;

// Linear reads a coefficient as percent per degree, exponential as a plain rate per degree in the
// exponent.
enum class TemperatureLaw { linear, exponential };

std::string channelName(std::size_t i, double wavelength) {
    return "channel " + std::to_string(i + 1) + " (" + std::to_string(static_cast<long long>(wavelength)) + " nm)";
}

records::Error windowFault(std::size_t i, double wavelength, const char* table, std::size_t have) {
    return records::Error{channelName(i, wavelength) + ": its band window reaches past the " + table + " (" +
                            std::to_string(have) + " values from 300 nm)"};
}

}  // namespace

// The output rows are cleared first and then added channel by channel, so after an error setup
// holds only the channels before the failing one; use the rows only when no error is returned.
records::MaybeError channelBandResponsivity(records::InstrumentSetup& setup, double temperatureDegC,
                                            const records::Calibration& cal, const records::Responses& responses) {
    setup.Channel_wavelength.clear();
    setup.Channel_responsivity.clear();

    TemperatureLaw law = TemperatureLaw::linear;
    // Exactly six coefficients select the linear law for either kind of instrument; any other
    // count is accepted only for the global one and selects the exponential law.
    if (cal.TempCoefficients.size() != kLinearLawCoefficients) {
        if (setup.Product_type != records::InstrumentKind::Global) {
            return records::Error{"the calibration holds " + std::to_string(cal.TempCoefficients.size()) +
                                    " temperature coefficients; the direct instrument needs " +
                                    std::to_string(kLinearLawCoefficients)};
        }
        law = TemperatureLaw::exponential;
    }

    // Window lo ... hi - 1 on the table grid; computed in reals and truncated.
    const double r1 = -static_cast<double>(setup.N_half_band + static_cast<std::int64_t>(kTableFirstWavelength));
    // With N_half_band 20, r1 is -320 and r2 is -279. A 500 nm channel then gets lo = 180 and hi =
    // 221, which is 480 to 520 nm, 41 values with the centre in the middle.
    const double r2 = static_cast<double>(setup.N_half_band - (static_cast<std::int64_t>(kTableFirstWavelength) - 1));

    // Stands in for a missing detector row: its size of 0 makes the window check below return an
    // error instead of reading a row that is not there. It is static because references to it are
    // kept.
    static const numeric::Vector kNoRow;
    const numeric::Vector& si = setup.Si_responsivity != nullptr && setup.Si_responsivity->size() > 1
                                  ? (*setup.Si_responsivity)[1]
                                  : kNoRow;
    const numeric::Vector& ingaas =
        responses.Ingaas_responsivity_g12180.size() > 1 ? responses.Ingaas_responsivity_g12180[1] : kNoRow;

    for (std::size_t i = 0; i < setup.Channels.size(); ++i) {
        const double c = setup.Channels[i];
        const bool infrared = law == TemperatureLaw::exponential && i >= kFirstInfraredChannel;
        // Under the linear law there are six coefficients, so a seventh channel stops here.
        if (i >= cal.CalibrationFactors.size() || i >= cal.TempCoefficients.size()) {
            return records::Error{channelName(i, c) + ": the calibration holds " +
                                    std::to_string(cal.CalibrationFactors.size()) + " calibration factors and " +
                                    std::to_string(cal.TempCoefficients.size()) + " temperature coefficients"};
        }
        const numeric::Vector& axis = infrared ? setup.Ir_Filter_wavelength : setup.Filter_wavelength;
        const numeric::Table& filters = infrared ? setup.Ir_Filter_transmission : setup.Filter_transmission;
        const std::size_t filter_row = infrared ? i - kFirstInfraredChannel : i;
        if (filter_row >= filters.size()) {
            return records::Error{channelName(i, c) + ": the instrument has no filter curve for it"};
        }
        const numeric::Vector& filter = filters[filter_row];
        const numeric::Vector& detector = infrared ? ingaas : si;

        const double lo_real = std::trunc(c + r1);
        const double hi_real = std::trunc(c + r2);
        // Written as negations so that a NaN wavelength fails too. This must come before the cast,
        // since converting a negative or NaN value to size_t is undefined. With N_half_band 20, a
        // 310 nm channel gives lo = -10 and is refused.
        if (!(lo_real >= 0) || !(hi_real >= lo_real)) {
            return records::Error{channelName(i, c) + ": its band window starts below 300 nm"};
        }
        const auto lo = static_cast<std::size_t>(lo_real);
        // hi is one past the last index, so a window with hi equal to the table size still fits.
        if (hi_real > static_cast<double>(axis.size())) return windowFault(i, c, "wavelength axis", axis.size());
        if (hi_real > static_cast<double>(filter.size())) return windowFault(i, c, "filter curve", filter.size());
        if (hi_real > static_cast<double>(detector.size())) {
            return windowFault(i, c, infrared ? "InGaAs responsivity" : "silicon responsivity", detector.size());
        }
        const auto hi = static_cast<std::size_t>(hi_real);

        const double factor = cal.CalibrationFactors[i];
        const double coefficient = cal.TempCoefficients[i];
        // At 25 degrees, a linear coefficient of 0.2 gives 25 * 0.2 / 100 + 1 = 1.05; an
        // exponential one of 0.002 gives exp(0.05), about 1.051.
        const double correction = law == TemperatureLaw::linear ? (temperatureDegC * coefficient) / 100 + 1
                                                                : std::exp(temperatureDegC * coefficient);

        // Both rows are added together and have hi - lo elements, so row i of each belongs to
        // channel i and their elements pair up.
        setup.Channel_wavelength.emplace_back(axis.begin() + static_cast<std::ptrdiff_t>(lo),
                                             axis.begin() + static_cast<std::ptrdiff_t>(hi));
        numeric::Vector& responsivity = setup.Channel_responsivity.emplace_back(hi - lo);
        for (std::size_t k = lo; k < hi; ++k) {
            // Filter x detector, then the calibration factor, then the
            // temperature correction: one rounding per step.
            const double raw = filter[k] * detector[k];
            const double calibrated = raw / factor;
            responsivity[k - lo] = calibrated * correction;
        }
    }
    return std::nullopt;
}

}  // namespace forward_model
