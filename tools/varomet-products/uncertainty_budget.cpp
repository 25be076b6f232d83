#include "uncertainty_budget.h"

#include <algorithm>
#include <cmath>

#include "angstrom_exponent.h"
#include "column_metadata.h"
#include "forward_model/fixed_atmosphere.h"
#include "spectrum_reader.h"

namespace products {

namespace {

constexpr double kMadToSigma = 1.4826;  // 1 / Phi^-1(3/4)
// Below this optical depth a channel's Angstrom law is ill-defined (a clean
// sky's depth falls to the noise): the band's law is taken linear in tau.
constexpr double kSmallAod = 1e-3;
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::size_t gridIndex(double nm) { return static_cast<std::size_t>(std::trunc(nm) - kFirstWavelengthNm); }

double at(std::span<const float> column, double nm) {
    const std::size_t i = gridIndex(nm);
    return i < column.size() ? static_cast<double>(column[i]) : NAN;
}

// The aerosol channels' positions, the ozone and the water-vapour channel.
struct Roles {
    std::vector<std::size_t> aerosol;
    std::size_t ozone = SIZE_MAX, water = SIZE_MAX;
};

Roles rolesOf(const std::vector<double>& channels) {
    Roles r;
    for (std::size_t k = 0; k < channels.size(); ++k) {
        if (channels[k] >= 600 && channels[k] <= 620) {
            r.ozone = k;
        } else if (channels[k] >= 930 && channels[k] <= 960) {
            r.water = k;
        } else {
            r.aerosol.push_back(k);
        }
    }
    return r;
}

// The piecewise Angstrom spectrum's sensitivity to its channels' optical
// depths: tau(lambda) moves by weight(lambda, j) * d tau_j.
class AodSensitivity {
public:
    AodSensitivity(const std::vector<double>& wavelengths, const std::vector<double>& depths)
        : nm_(wavelengths), tau_(depths) {}

    // The change of tau at nm when the channels' depths change by d.
    double Change(double nm, double tau, const std::vector<double>& d) const {
        const std::size_t n = nm_.size();
        if (n < 2) return NAN;
        // Band k holds the grid from channel k's wavelength to channel k+1's;
        // the outer bands are extended.
        std::size_t k = 0;
        while (k + 2 < n && gridIndex(nm) >= gridIndex(nm_[k + 1])) ++k;
        const double w = std::log(nm / nm_[k]) / std::log(nm_[k + 1] / nm_[k]);
        if (tau_[k] > kSmallAod && tau_[k + 1] > kSmallAod && tau > 0) {
            return (1 - w) * tau / tau_[k] * d[k] + w * tau / tau_[k + 1] * d[k + 1];
        }
        return (1 - w) * d[k] + w * d[k + 1];
    }

private:
    std::vector<double> nm_, tau_;
};

}  // namespace

ChannelBand TriangleBand(double centreNm, double halfBaseNm) {
    ChannelBand band;
    for (double nm = centreNm - halfBaseNm; nm <= centreNm + halfBaseNm; ++nm) {
        const double filter = 1 - std::abs(nm - centreNm) / halfBaseNm;
        if (filter > 0) band.push_back({nm, filter});
    }
    return band;
}

std::vector<double> CurrentNoise(const std::vector<std::vector<double>>& currents, const std::vector<double>& abscissa,
                                 const std::vector<double>& utcSeconds) {
    const std::size_t channels = currents.empty() ? 0 : currents[0].size();
    std::vector<double> noise(channels, kDefaultCurrentNoise);
    for (std::size_t k = 0; k < channels; ++k) {
        std::vector<double> scaled;
        for (std::size_t i = 1; i + 1 < currents.size(); ++i) {
            const double i0 = currents[i - 1][k], i1 = currents[i][k], i2 = currents[i + 1][k];
            const double x0 = abscissa[i - 1], x1 = abscissa[i], x2 = abscissa[i + 1];
            if (!(i0 > 0 && i1 > 0 && i2 > 0) || !std::isfinite(x0 + x1 + x2)) continue;
            if (utcSeconds[i] - utcSeconds[i - 1] > kNoiseMaxGapSeconds ||
                utcSeconds[i + 1] - utcSeconds[i] > kNoiseMaxGapSeconds) {
                continue;
            }
            // The middle row between its neighbours (air mass turns at noon:
            // there the neighbours do not bracket it).
            if (!((x0 < x1 && x1 < x2) || (x0 > x1 && x1 > x2))) continue;
            const double w = (x1 - x0) / (x2 - x0);
            const double line = std::log(i0) + (std::log(i2) - std::log(i0)) * w;
            // Var(residual) = sigma^2 (1 + (1 - w)^2 + w^2).
            scaled.push_back(std::abs(std::log(i1) - line) / std::sqrt(1 + (1 - w) * (1 - w) + w * w));
        }
        if (scaled.size() >= kNoiseMinTriplets) noise[k] = kMadToSigma * median(scaled);
    }
    return noise;
}

DayBudget DayBudgetOf(const DailySummary& summary, std::size_t channels, bool direct, const UncertaintyInputs& inputs) {
    // The current columns ("I1 (uA)" ...) in channel order.
    std::vector<std::size_t> columns;
    for (std::size_t c = 0; c < summary.header.size(); ++c) {
        if (SummaryColumnMetadata(summary.header[c]).name.starts_with("current_")) columns.push_back(c);
    }
    const std::size_t elevation = summary.Column("Elevation (deg)");
    std::vector<std::vector<double>> currents;
    std::vector<double> abscissa, utc;
    for (const auto& row : summary.rows) {
        std::vector<double> r(channels, NAN);
        for (std::size_t k = 0; k < channels && k < columns.size(); ++k) r[k] = row.values[columns[k]];
        currents.push_back(std::move(r));
        const double elv = elevation < row.values.size() ? row.values[elevation] : NAN;
        abscissa.push_back(direct ? (elv > 0 ? 1 / std::sin(elv * M_PI / 180) : NAN) : row.utcSeconds);
        utc.push_back(row.utcSeconds);
    }
    DayBudget budget;
    budget.noise = CurrentNoise(currents, abscissa, utc);
    budget.noise.resize(channels, kDefaultCurrentNoise);
    budget.pressureKpa = inputs.pressureKpa;
    budget.bands = inputs.bands;
    for (std::size_t k = 0; k < channels; ++k) {
        const double cal = k < inputs.calibration.size() ? inputs.calibration[k] : kDefaultCalibrationUncertainty;
        budget.channelError.push_back(std::hypot(cal, budget.noise[k]));
    }
    return budget;
}

RowUncertainty MissingUncertainty() {
    RowUncertainty u;
    u.aod.fill(NAN);
    u.angstrom = u.waterMm = u.irradiance = NAN;
    return u;
}

RowUncertainty DirectRowUncertainty(const DirectRow& row, const std::vector<double>& channels, const DayBudget& budget) {
    RowUncertainty out = MissingUncertainty();
    const Roles roles = rolesOf(channels);
    const double m = row.airMass;
    if (!(m > 0) || roles.aerosol.size() < 2 || row.aodSpectrum.size() < kGridPoints ||
        row.spectrum.size() < kGridPoints) {
        return out;
    }
    std::vector<double> aerosolNm, aerosolTau;
    for (std::size_t k : roles.aerosol) {
        aerosolNm.push_back(channels[k]);
        aerosolTau.push_back(at(row.aodSpectrum, channels[k]));
    }
    const AodSensitivity sensitivity(aerosolNm, aerosolTau);

    // A channel band's response to the column: the model's slant water depth
    // at a wavelength grows as (m u)^kWaterPathExponent, so the band's depth
    // D = -ln(sum of a_i exp(-tau_i)) moves by kWaterPathExponent times the
    // mean of tau_i weighted by a_i exp(-tau_i) per relative change of u.
    // The retrieval matches the channel's current, so a_i exp(-tau_i) is the
    // spectrum times the channel's responsivity: the filter's peak sits on
    // the band's deepest lines, and a flat window would take the response
    // 7-10 % too small (and the water's uncertainty as much too large).
    const auto waterResponse = [&](const ChannelBand& band) {
        double weight = 0, depth = 0;
        for (const BandWeight& b : band) {
            const double e = at(row.spectrum, b.nm), t = at(row.waterTransmittance, b.nm);
            if (e > 0 && t > 0 && b.weight > 0) {
                weight += e * b.weight;
                depth += e * b.weight * -std::log(t);
            }
        }
        return weight > 0 ? kWaterPathExponent * depth / weight : NAN;
    };
    const bool haveWater = roles.water != SIZE_MAX && row.waterTransmittance.size() >= kGridPoints;
    double bandResponse = NAN;  // dD / (du / u)
    if (haveWater) {
        const bool own = roles.water < budget.bands.size() && !budget.bands[roles.water].empty();
        bandResponse = waterResponse(own ? budget.bands[roles.water]
                                         : TriangleBand(channels[roles.water], kWaterFilterHalfBaseNm));
    }
    const std::size_t n = aerosolNm.size();
    const bool haveOzone = roles.ozone != SIZE_MAX && row.ozoneTransmittance.size() >= kGridPoints && row.ozoneDu > 0;
    // Slant ozone depth per DU at nm.
    const auto ozonePerDu = [&](double nm) {
        const double t = at(row.ozoneTransmittance, nm);
        return t > 0 ? -std::log(t) / row.ozoneDu : 0.0;
    };

    // The Angstrom exponent's least-squares weights over 412-862 nm.
    std::vector<double> lnNm;
    for (double nm = kAngstromFirstNm; nm <= kAngstromLastNm; ++nm) lnNm.push_back(std::log(nm));
    double meanLn = 0;
    for (double x : lnNm) meanLn += x / static_cast<double>(lnNm.size());
    double sxx = 0;
    for (double x : lnNm) sxx += (x - meanLn) * (x - meanLn);

    double dniTotal = 0;
    for (std::size_t i = 0; i < kGridPoints; ++i) {
        if (row.spectrum[i] > 0) dniTotal += row.spectrum[i];
    }

    std::array<double, 6> aodVar{};
    double angstromVar = 0, waterVar = 0, dniVar = 0;

    // One source: channel optical-depth changes d (aerosol channel order),
    // a vertical gas depth change gas(nm) the spectrum carries itself, and
    // a change dDirect of the 940 nm band's slant depth the water takes up
    // besides what the aerosol and gas leave it.
    const auto add = [&](const std::vector<double>& d, auto gas, double dDirect) {
        // Relative change of the water column.
        double dLnU = NAN;
        if (haveWater && bandResponse > 0) {
            const double nm = channels[roles.water];
            const double tau = at(row.aodSpectrum, nm);
            dLnU = (dDirect - m * (sensitivity.Change(nm, tau, d) + gas(nm))) / bandResponse;
            const double du = row.waterMm * dLnU;
            waterVar += du * du;
        }
        for (std::size_t w = 0; w < kAodWavelengths.size(); ++w) {
            const double c = sensitivity.Change(kAodWavelengths[w], row.aod[w], d);
            aodVar[w] += c * c;
        }
        double dAlpha = 0;
        for (std::size_t j = 0; j < lnNm.size(); ++j) {
            const double nm = kAngstromFirstNm + static_cast<double>(j);
            const double tau = at(row.aodSpectrum, nm);
            if (tau > 0) dAlpha -= (lnNm[j] - meanLn) / sxx * sensitivity.Change(nm, tau, d) / tau;
        }
        angstromVar += dAlpha * dAlpha;
        double dDni = 0;
        for (std::size_t i = 0; i < kGridPoints; ++i) {
            const double e = row.spectrum[i];
            if (!(e > 0)) continue;
            const double nm = kFirstWavelengthNm + static_cast<double>(i);
            double depth = m * (sensitivity.Change(nm, row.aodSpectrum[i], d) + gas(nm));
            if (std::isfinite(dLnU) && row.waterTransmittance[i] > 0) {
                // Every water depth of the spectrum scales with the column.
                depth += -std::log(static_cast<double>(row.waterTransmittance[i])) * kWaterPathExponent * dLnU;
            }
            dDni -= e * depth;
        }
        dniVar += (dDni / dniTotal) * (dDni / dniTotal);
    };
    const auto noGas = [](double) { return 0.0; };

    // Each aerosol channel's current error e: its optical depth moves by -e / m.
    for (std::size_t a = 0; a < n; ++a) {
        std::vector<double> d(n, 0);
        d[a] = -budget.channelError[roles.aerosol[a]] / m;
        add(d, noGas, 0);
    }
    // The water-vapour channel's own error goes to the water alone.
    if (haveWater) add(std::vector<double>(n, 0), noGas, -budget.channelError[roles.water]);
    // Pressure: the Rayleigh depth (the forward model's) the channels' aerosol is left after.
    if (row.pressureKpa > 0) {
        const double rel = budget.pressureKpa / row.pressureKpa;
        std::vector<double> d;
        for (double nm : aerosolNm) d.push_back(-forward_model::RayleighOpticalDepth(nm, row.pressureKpa) * rel);
        add(d, [&](double nm) { return forward_model::RayleighOpticalDepth(nm, row.pressureKpa) * rel; }, 0);
    }
    // Ozone: the 610 nm channel's error over its ozone depth per DU, and the
    // retrieval's own spread.
    if (haveOzone && ozonePerDu(channels[roles.ozone]) > 0) {
        const double dOzone =
            std::hypot(budget.channelError[roles.ozone] / ozonePerDu(channels[roles.ozone]), kOzoneRetrievalDu);
        std::vector<double> d;
        for (double nm : aerosolNm) d.push_back(-ozonePerDu(nm) * dOzone / m);
        add(d, [&](double nm) { return ozonePerDu(nm) * dOzone / m; }, 0);
    }

    for (std::size_t w = 0; w < kAodWavelengths.size(); ++w) {
        if (std::isfinite(row.aod[w])) out.aod[w] = std::sqrt(aodVar[w] + kAodFloor * kAodFloor);
    }
    if (std::isfinite(row.angstrom)) out.angstrom = std::sqrt(angstromVar + kAngstromFloor * kAngstromFloor);
    if (std::isfinite(row.waterMm) && haveWater && bandResponse > 0) {
        out.waterMm = std::sqrt(waterVar + kWaterFloorMm * kWaterFloorMm);
    }
    if (row.dni > 0 && dniTotal > 0) out.irradiance = row.dni * std::sqrt(dniVar + kDniFloor * kDniFloor);
    return out;
}

RowUncertainty GlobalRowUncertainty(double ghi, std::span<const float> spectrum, const std::vector<double>& channels,
                                    const DayBudget& budget) {
    RowUncertainty out = MissingUncertainty();
    if (!(ghi > 0) || channels.empty()) return out;
    std::vector<double> energy(channels.size(), 0);
    double total = 0;
    for (std::size_t i = 0; i < spectrum.size(); ++i) {
        if (!(spectrum[i] > 0)) continue;
        const double nm = kFirstWavelengthNm + static_cast<double>(i);
        std::size_t nearest = 0;
        for (std::size_t k = 1; k < channels.size(); ++k) {
            if (std::abs(channels[k] - nm) < std::abs(channels[nearest] - nm)) nearest = k;
        }
        energy[nearest] += spectrum[i];
        total += spectrum[i];
    }
    if (!(total > 0)) return out;
    double var = kGhiFloor * kGhiFloor;
    for (std::size_t k = 0; k < channels.size(); ++k) {
        const double part = energy[k] / total * budget.channelError[k];
        var += part * part;
    }
    out.irradiance = ghi * std::sqrt(var);
    return out;
}

}  // namespace products
