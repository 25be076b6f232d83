#include "atmosphere/angstrom_fit.h"

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "atmosphere/airmass.h"
#include "atmosphere/channel_band.h"
#include "atmosphere/constants.h"
#include "atmosphere/golden_section.h"
#include "atmosphere/min_max.h"
#include "atmosphere/simplex.h"

namespace atmosphere {

namespace {

// Search constants of the two stages (percent: band differences).
//
// First stage: a beta ladder, the best alpha for each beta by golden section.
constexpr std::size_t ladder_length = 100;      // beta steps at most
constexpr double beta_first = 1.0 / 10000;      // first beta of the ladder
constexpr double beta_doubling_limit = 0.1;     // beta doubles while at most this,
constexpr double beta_growth = 1.25;            // and grows by this factor beyond it
constexpr double alpha_low = -5;                // alpha search range [alpha_low, alpha_high]
constexpr double alpha_high = 20;
constexpr double alpha_high_narrow = 5;         // the upper end for the seven-aerosol-channel
constexpr std::size_t narrow_alpha_channels = 7;  // instrument
constexpr std::int64_t alpha_steps = 100;       // golden-section steps at most
constexpr double difference_start = 200;        // percent, above any converged search's value
constexpr double difference_cap = 100;          // percent, a converged search's value at most
constexpr double flat_usable_below = 100;       // percent: a flat history ends the ladder below it
//
// Second stage: Nelder-Mead simplex, up to two runs.
constexpr std::size_t max_iterations = 500;
constexpr std::int64_t stagnation_limit = 30;
constexpr double first_run_delta = 0.005;       // alpha offset of the third start vertex
constexpr double second_run_delta = 0.01;
constexpr double start_beta_fraction = 0.95;    // beta of start vertices 0 and 2 / the approximation
//
// The target current is at most this fraction of the aerosol-free current.
constexpr double target_fraction = 0.995;

// A channel's band, precomputed once per call so that the searches only
// evaluate powers and exponentials.
struct ChannelBand {
    std::array<double, max_band_points> weight{};  // current per band point without aerosol
    std::array<double, max_band_points> um{};      // band wavelengths in um
    std::size_t n = 0;
    double target = 0;  // the current to match
};

// Which transmittance the weights multiply first; the two stages differ only
// here (and in the last bits of the weights).
enum class Order { WaterThenOzone, OzoneThenWater };

// Builds the band of channel index_c. False when the record lacks the data
// (a channel or band outside the arrays); the caller then skips the fit.
bool buildBand(const records::InstrumentSetup& setup, const records::RowInputs& inputs,
               const records::RowResults& results, std::int64_t index_c, Order order, ChannelBand& band) {
    if (index_c < 0 || static_cast<std::size_t>(index_c) >= setup.Channels.size()) return false;
    const auto c = static_cast<std::size_t>(index_c);
    if (c >= setup.Channel_wavelength.size() || c >= inputs.Channel_current.size()) return false;
    if (setup.N_band < 0 || static_cast<std::size_t>(setup.N_band) > max_band_points) return false;
    band.n = static_cast<std::size_t>(setup.N_band);
    const auto& wl = setup.Channel_wavelength[c];
    if (wl.size() < band.n) return false;

    const double nominal = setup.Channels[c];
    const double area = (nominal == 1250 || nominal == 1550) ? setup.Ir_Photodiode_area : setup.Photodiode_area;
    const std::int64_t first = records::GridIndex(static_cast<std::int64_t>(nominal) - setup.N_half_band);
    const bool built =
        order == Order::WaterThenOzone
            ? ChannelBandWeights(setup, inputs, c, area, first, band.n,
                                 {&results.Rayleigh_transmission, &results.Mixed_gases_transmission,
                                  &results.Trace_gases_transmission, &results.Water_vapour_transmission,
                                  &results.Ozone_transmission},
                                 band.weight.data())
            : ChannelBandWeights(setup, inputs, c, area, first, band.n,
                                 {&results.Rayleigh_transmission, &results.Mixed_gases_transmission,
                                  &results.Trace_gases_transmission, &results.Ozone_transmission,
                                  &results.Water_vapour_transmission},
                                 band.weight.data());
    if (!built) return false;
    double sigma = 0;
    for (std::size_t t = 0; t < band.n; ++t) {
        band.um[t] = wl[t] / 1000;
        sigma = sigma + band.weight[t];
    }
    // Aiming at most at 99.5 % of the aerosol-free current keeps a positive
    // aerosol extinction reachable.
    band.target = minOf(target_fraction * sigma, inputs.Channel_current[c]);
    return true;
}

void noteMissingBand(records::RowResults& results, std::int64_t index_ch1, std::int64_t index_ch2) {
    records::NoteStepFault(results, "Angstrom fit: no band data for the channels at positions " +
                                       std::to_string(index_ch1) + " and " + std::to_string(index_ch2));
}

// The band's wavelengths to the power -alpha, into powers[0, band.n).
void powersOf(const ChannelBand& band, double alpha, double* powers) {
    for (std::size_t t = 0; t < band.n; ++t) powers[t] = std::pow(band.um[t], -alpha);
}

double simulatedCurrent(const ChannelBand& band, const double* powers, double beta, double am_aer) {
    const double k = -(beta * am_aer);
    double s = 0;
    for (std::size_t t = 0; t < band.n; ++t) {
        const double e = std::exp(k * powers[t]);
        s = band.weight[t] * e + s;
    }
    return s;
}

// Sum of both channels' relative deviations, percent, for the powers of one alpha.
double bandDifference(const ChannelBand& b1, const double* p1, const ChannelBand& b2, const double* p2, double beta,
                      double am_aer) {
    const double s1 = simulatedCurrent(b1, p1, beta, am_aer);
    const double s2 = simulatedCurrent(b2, p2, beta, am_aer);
    return std::abs((s1 / b1.target - 1) * 100) + std::abs((s2 / b2.target - 1) * 100);
}

double bandDifference(const ChannelBand& b1, const ChannelBand& b2, double alpha, double beta, double am_aer) {
    std::array<double, max_band_points> p1, p2;  // written before they are read
    powersOf(b1, alpha, p1.data());
    powersOf(b2, alpha, p2.data());
    return bandDifference(b1, p1.data(), b2, p2.data(), beta, am_aer);
}

// The powers of both bands at each evaluation of one golden-section search
// over alpha. Every beta step of the ladder starts the search on the same
// interval, so successive steps evaluate the same alphas for as long as
// their comparisons agree: the powers of such an alpha are taken from the
// step before instead of being computed again (bit for bit the same).
// Allocated once, before the ladder.
class LadderPowers {
public:
    LadderPowers(std::size_t evaluations, const ChannelBand& b1, const ChannelBand& b2)
        : b1_(b1),
          b2_(b2),
          stride_(b1.n + b2.n),
          alpha_(evaluations, 0.0),
          filled_(evaluations, false),
          powers_(std::make_unique_for_overwrite<double[]>(evaluations * stride_)) {}

    // Evaluation i of the search (0 x0 and 1 x1 of the first step, ...) at
    // alpha: the powers of band 1, followed by those of band 2.
    const double* at(std::size_t i, double alpha) {
        double* p = powers_.get() + i * stride_;
        if (!filled_[i] || !(alpha_[i] == alpha)) {
            powersOf(b1_, alpha, p);
            powersOf(b2_, alpha, p + b1_.n);
            alpha_[i] = alpha;
            filled_[i] = true;
        }
        return p;
    }

private:
    const ChannelBand& b1_;
    const ChannelBand& b2_;
    std::size_t stride_;
    std::vector<double> alpha_;
    std::vector<bool> filled_;
    std::unique_ptr<double[]> powers_;
};

bool usable(const ChannelBand& b1, const ChannelBand& b2, double threshold) {
    return b1.target > threshold && b2.target > threshold;
}

}  // namespace

void approximateAlphaAndBeta(std::int64_t index_ch1, std::int64_t index_ch2, double am_aer,
                             const records::InstrumentSetup& setup, const records::RowInputs& inputs,
                             records::RowResults& results) {
    ChannelBand b1, b2;
    if (!buildBand(setup, inputs, results, index_ch1, Order::WaterThenOzone, b1) ||
        !buildBand(setup, inputs, results, index_ch2, Order::WaterThenOzone, b2)) {
        noteMissingBand(results, index_ch1, index_ch2);
        return;
    }
    if (!usable(b1, b2, setup.Current_threshold)) return;

    double best_global_difference = difference_start;
    double alpha_best = 0;
    double beta_best = 0;
    double beta = beta_first;
    std::array<double, ladder_length> history{};  // best_total_diffence
    const double high = setup.Aerosols_channels.size() == narrow_alpha_channels ? alpha_high_narrow : alpha_high;
    LadderPowers ladder(2 * static_cast<std::size_t>(alpha_steps), b1, b2);

    for (std::size_t m = 0; m < ladder_length; ++m) {
        // Two successive increases of the difference: past the minimum.
        if (m > 2 && history[m - 3] < history[m - 2] && history[m - 2] < history[m - 1]) break;
        // A flat history with a usable fit: further beta steps gain nothing.
        if (m > 5 && history[m - 6] == history[m - 5] && history[m - 5] == history[m - 4] &&
            history[m - 4] == history[m - 3] && history[m - 2] == history[m - 1] &&
            best_global_difference < flat_usable_below)
            break;
        if (m > 0) {
            if (beta <= beta_doubling_limit) beta = beta + beta;
            if (beta > beta_doubling_limit) beta = beta_growth * beta;
        }
        std::size_t evaluation = 0;
        const GoldenResult r = goldenSectionSearch(
            alpha_low, high, setup.Golden_ratio, alpha_steps, GoldenTie::KeepInterval, [&](double alpha) {
                const double* powers = ladder.at(evaluation++, alpha);
                return bandDifference(b1, powers, b2, powers + b1.n, beta, am_aer);
            });
        if (r.converged) {
            const double v = minOf((r.f0 + r.f1) * 0.5, difference_cap);
            history[m] = v;
            if (best_global_difference > v) {
                best_global_difference = v;
                alpha_best = (r.low + r.high) * 0.5;
                beta_best = beta;
            }
        }
    }
    results.Alpha_approximated = alpha_best;
    results.Beta_approximated = beta_best;
}

void optimizeAlphaAndBeta(std::int64_t band_index, std::int64_t index_ch1, std::int64_t index_ch2, double am_aer,
                          double err_margin, const records::InstrumentSetup& setup, const records::RowInputs& inputs,
                          records::RowResults& results) {
    ChannelBand b1, b2;
    if (!buildBand(setup, inputs, results, index_ch1, Order::OzoneThenWater, b1) ||
        !buildBand(setup, inputs, results, index_ch2, Order::OzoneThenWater, b2)) {
        noteMissingBand(results, index_ch1, index_ch2);
        return;
    }
    if (!usable(b1, b2, setup.Current_threshold)) return;
    if (band_index < 0 || static_cast<std::size_t>(band_index) >= results.Alpha_array_um.size() ||
        static_cast<std::size_t>(band_index) >= results.Beta_array_um.size())
        return;

    const double tol = maxOf(err_margin_op, err_margin);
    const auto difference = [&](const SimplexPoint& v) { return bandDifference(b1, b2, v.x, v.y, am_aer); };

    // A second run from a wider start when the first one stalls above the tolerance.
    SimplexResult r;
    for (int run = 0; run < 2; ++run) {
        const double delta = run == 0 ? first_run_delta : second_run_delta;
        const double a = results.Alpha_approximated;
        const double b = results.Beta_approximated;
        const std::array<SimplexPoint, 3> start{
            {{a, start_beta_fraction * b}, {a, b}, {a - delta, start_beta_fraction * b}}};
        r = simplexMinimize(start, tol, max_iterations, stagnation_limit, difference);
        if (r.reached_tolerance) break;
    }
    const auto b = static_cast<std::size_t>(band_index);
    results.Aerosols_optimization_accuracy = r.value;
    results.Alpha_array_um[b] = r.best.x;
    results.Beta_array_um[b] = r.best.y;
}

}  // namespace atmosphere
