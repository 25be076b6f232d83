#include "uncertainty/uncertainty_budget.h"

#include <algorithm>
#include <cmath>

#include "forward_model/fixed_atmosphere.h"
#include "reading/spectrum_reader.h"
#include "uncertainty/model_uncertainty.h"
#include "records/constants.h"
#include "screening/angstrom_exponent.h"

namespace uncertainty {

namespace {

// The forward model's Rayleigh optical depth at 101.325 kPa (Gueymard's fit,
// as quillon's retrieval takes it), on the grid once and elsewhere computed.
double standardRayleighDepth(double nm) {
    static const std::vector<double> grid = [] {
        std::vector<double> depth(reading::kGridPoints);
        for (std::size_t i = 0; i < depth.size(); ++i) {
            const double gridNm = reading::kFirstWavelengthNm + static_cast<double>(i);
            depth[i] = forward_model::RayleighOpticalDepth(gridNm, records::kStandardPressureKpa);
        }
        return depth;
    }();
    const double index = nm - reading::kFirstWavelengthNm;
    if (index >= 0 && index < static_cast<double>(grid.size()) && index == std::floor(index))
        return grid[static_cast<std::size_t>(index)];
    return forward_model::RayleighOpticalDepth(nm, records::kStandardPressureKpa);
}

constexpr double kMadToSigma = 1.4826;  // 1 / Phi^-1(3/4)
// Below this optical depth a channel's Angstrom law is ill-defined (a clean
// sky's depth falls to the noise): the band's law is taken linear in tau.
constexpr double kSmallAod = 1e-3;
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::size_t gridIndex(double nm) { return static_cast<std::size_t>(std::trunc(nm) - reading::kFirstWavelengthNm); }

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

// Band k holds the grid from aerosol channel k's wavelength to channel
// k+1's; the outer bands are extended. nm has at least two channels.
std::size_t bandOf(const std::vector<double>& channelsNm, double nm) {
    std::size_t k = 0;
    while (k + 2 < channelsNm.size() && gridIndex(nm) >= gridIndex(channelsNm[k + 1])) ++k;
    return k;
}

// The weight of channel k+1 at nm in band k.
double laterWeight(const std::vector<double>& channelsNm, std::size_t k, double nm) {
    return std::log(nm / channelsNm[k]) / std::log(channelsNm[k + 1] / channelsNm[k]);
}

// The piecewise Angstrom spectrum's sensitivity to its channels' optical
// depths: tau(lambda) moves by weight(lambda, j) * d tau_j.
class AodSensitivity {
public:
    AodSensitivity(const std::vector<double>& wavelengths, const std::vector<double>& depths,
                   const DayBudget::AerosolGrid& grid)
        : nm_(wavelengths), tau_(depths), grid_(grid.channelsNm == wavelengths ? &grid : nullptr) {}

    // The change of tau at nm when the channels' depths change by d.
    double Change(double nm, double tau, const std::vector<double>& d) const {
        const std::size_t n = nm_.size();
        if (n < 2) return NAN;
        std::size_t k = 0;
        double w = 0;
        const double index = nm - reading::kFirstWavelengthNm;
        if (grid_ && index >= 0 && index < static_cast<double>(grid_->band.size()) && index == std::floor(index)) {
            k = grid_->band[static_cast<std::size_t>(index)];
            w = grid_->weight[static_cast<std::size_t>(index)];
        } else {
            k = bandOf(nm_, nm);
            w = laterWeight(nm_, k, nm);
        }
        if (tau_[k] > kSmallAod && tau_[k + 1] > kSmallAod && tau > 0) {
            return (1 - w) * tau / tau_[k] * d[k] + w * tau / tau_[k + 1] * d[k + 1];
        }
        return (1 - w) * d[k] + w * d[k + 1];
    }

private:
    std::vector<double> nm_, tau_;
    const DayBudget::AerosolGrid* grid_;  // null: weights computed per call
};

// First-order propagation through one direct row (DirectRowUncertainty):
// the AOD spectrum's sensitivity to the aerosol channels, the water band's
// response to the column, and the variances the sources add one by one.
class DirectPropagation {
public:
    DirectPropagation(const DirectRow& row, const std::vector<double>& channels, const Roles& roles,
                      const DayBudget& budget)
        : aerosolNm(nmOf(channels, roles)),
          row_(row),
          channels_(channels),
          roles_(roles),
          budget_(budget),
          m_(row.airMass),
          sensitivity_(aerosolNm, tausAt(row, aerosolNm), budget.aerosolGrid) {
        haveWater = roles.water != SIZE_MAX && row.waterTransmittance.size() >= reading::kGridPoints;
        if (haveWater) {
            const bool own = roles.water < budget.bands.size() && !budget.bands[roles.water].empty();
            bandResponse_ = waterResponse(own ? budget.bands[roles.water]
                                              : TriangleBand(channels[roles.water], kWaterFilterHalfBaseNm));
        }
        if (haveWater) {
            // The slant water depth of each wavelength, which every source scales.
            waterDepth_.assign(reading::kGridPoints, 0);
            for (std::size_t i = 0; i < reading::kGridPoints; ++i)
                if (row.waterTransmittance[i] > 0)
                    waterDepth_[i] = -std::log(static_cast<double>(row.waterTransmittance[i]));
        }
        haveOzone =
            roles.ozone != SIZE_MAX && row.ozoneTransmittance.size() >= reading::kGridPoints && row.ozoneDu > 0;
        // The Angstrom exponent's least-squares weights over 412-862 nm.
        for (double nm = screening::kAngstromFirstNm; nm <= screening::kAngstromLastNm; ++nm)
            lnNm_.push_back(std::log(nm));
        for (double x : lnNm_) meanLn_ += x / static_cast<double>(lnNm_.size());
        for (double x : lnNm_) sxx_ += (x - meanLn_) * (x - meanLn_);
        for (std::size_t i = 0; i < reading::kGridPoints; ++i) {
            if (row.spectrum[i] > 0) dniTotal_ += row.spectrum[i];
        }
    }

    // Slant ozone depth per DU at nm.
    double OzonePerDu(double nm) const {
        const double t = at(row_.ozoneTransmittance, nm);
        return t > 0 ? -std::log(t) / row_.ozoneDu : 0.0;
    }

    // One source: channel optical-depth changes d (aerosol channel order),
    // a vertical gas depth change gas(nm) the spectrum carries itself, and
    // a change dDirect of the 940 nm band's slant depth the water takes up
    // besides what the aerosol and gas leave it.
    template <typename Gas>
    void Add(const std::vector<double>& d, Gas gas, double dDirect, bool dni = true) {
        const double m = m_;
        // Relative change of the water column.
        double dLnU = NAN;
        if (haveWater && bandResponse_ > 0) {
            const double nm = channels_[roles_.water];
            const double tau = at(row_.aodSpectrum, nm);
            dLnU = (dDirect - m * (sensitivity_.Change(nm, tau, d) + gas(nm))) / bandResponse_;
            const double du = row_.waterMm * dLnU;
            waterVar_ += du * du;
        }
        for (std::size_t w = 0; w < screening::kAodWavelengths.size(); ++w) {
            const double c = sensitivity_.Change(screening::kAodWavelengths[w], row_.aod[w], d);
            aodVar_[w] += c * c;
        }
        double dAlpha = 0;
        for (std::size_t j = 0; j < lnNm_.size(); ++j) {
            const double nm = screening::kAngstromFirstNm + static_cast<double>(j);
            const double tau = at(row_.aodSpectrum, nm);
            if (tau > 0) dAlpha -= (lnNm_[j] - meanLn_) / sxx_ * sensitivity_.Change(nm, tau, d) / tau;
        }
        angstromVar_ += dAlpha * dAlpha;
        if (!dni) return;
        double dDni = 0;
        for (std::size_t i = 0; i < reading::kGridPoints; ++i) {
            const double e = row_.spectrum[i];
            if (!(e > 0)) continue;
            const double nm = reading::kFirstWavelengthNm + static_cast<double>(i);
            double depth = m * (sensitivity_.Change(nm, row_.aodSpectrum[i], d) + gas(nm));
            if (std::isfinite(dLnU) && row_.waterTransmittance[i] > 0) {
                // Every water depth of the spectrum scales with the column.
                depth += waterDepth_[i] * kWaterPathExponent * dLnU;
            }
            dDni -= e * depth;
        }
        dniVar_ += (dDni / dniTotal_) * (dDni / dniTotal_);
    }

    // The standard uncertainties of the values the row has: the sources'
    // variances and the retrieval's own error as a floor.
    RowUncertainty Result() const {
        RowUncertainty out = MissingUncertainty();
        for (std::size_t w = 0; w < screening::kAodWavelengths.size(); ++w) {
            if (std::isfinite(row_.aod[w])) out.aod[w] = std::sqrt(aodVar_[w] + kAodFloor * kAodFloor);
        }
        if (std::isfinite(row_.angstrom)) out.angstrom = std::sqrt(angstromVar_ + kAngstromFloor * kAngstromFloor);
        if (std::isfinite(row_.waterMm) && haveWater && bandResponse_ > 0) {
            out.waterMm = std::sqrt(waterVar_ + kWaterFloorMm * kWaterFloorMm);
        }
        if (row_.dni > 0 && dniTotal_ > 0) {
            const double model = budget_.modelBroadband * m_ / kModelReferenceAirMass;
            out.irradiance = row_.dni * std::sqrt((dniVar_ + kDniFloor * kDniFloor) + model * model);
        }
        return out;
    }

    std::vector<double> aerosolNm;  // the aerosol channels' wavelengths
    bool haveWater = false, haveOzone = false;

private:
    static std::vector<double> nmOf(const std::vector<double>& channels, const Roles& roles) {
        std::vector<double> nm;
        for (std::size_t k : roles.aerosol) nm.push_back(channels[k]);
        return nm;
    }
    static std::vector<double> tausAt(const DirectRow& row, const std::vector<double>& nm) {
        std::vector<double> tau;
        for (double x : nm) tau.push_back(at(row.aodSpectrum, x));
        return tau;
    }

    // A channel band's response to the column: the model's slant water depth
    // at a wavelength grows as (m u)^kWaterPathExponent, so the band's depth
    // D = -ln(sum of a_i exp(-tau_i)) moves by kWaterPathExponent times the
    // mean of tau_i weighted by a_i exp(-tau_i) per relative change of u.
    // The retrieval matches the channel's current, so a_i exp(-tau_i) is the
    // spectrum times the channel's responsivity: the filter's peak sits on
    // the band's deepest lines, and a flat window would take the response
    // 7-10 % too small (and the water's uncertainty as much too large).
    double waterResponse(const ChannelBand& band) const {
        double weight = 0, depth = 0;
        for (const BandWeight& b : band) {
            const double e = at(row_.spectrum, b.nm), t = at(row_.waterTransmittance, b.nm);
            if (e > 0 && t > 0 && b.weight > 0) {
                weight += e * b.weight;
                depth += e * b.weight * -std::log(t);
            }
        }
        return weight > 0 ? kWaterPathExponent * depth / weight : NAN;
    }

    const DirectRow& row_;
    const std::vector<double>& channels_;
    const Roles& roles_;
    const DayBudget& budget_;
    double m_;
    AodSensitivity sensitivity_;
    double bandResponse_ = NAN;  // dD / (du / u)
    std::vector<double> waterDepth_;  // -ln T_water per grid point where T > 0
    std::vector<double> lnNm_;
    double meanLn_ = 0, sxx_ = 0;
    double dniTotal_ = 0;
    std::array<double, 6> aodVar_{};
    double angstromVar_ = 0, waterVar_ = 0, dniVar_ = 0;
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

DayBudget DayBudgetOf(const reading::DailySummary& summary, std::size_t channels, bool direct,
                      const UncertaintyInputs& inputs) {
    // The current columns ("I1 (uA)" ...) in channel order.
    const auto kind = direct ? records::InstrumentKind::Direct : records::InstrumentKind::Global;
    std::vector<std::size_t> columns;
    for (std::size_t k = 0; k < channels; ++k) {
        const std::size_t c = summary.Column(outputs::CurrentColumn(kind, k));
        if (c == summary.header.size()) break;
        columns.push_back(c);
    }
    const std::size_t elevation = summary.Column(outputs::Column::Elevation);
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

std::vector<double> RowChannelErrors(const DayBudget& budget, const std::vector<double>& channels, double airMass) {
    std::vector<double> error(channels.size(), 0.0);
    for (std::size_t k = 0; k < channels.size(); ++k) {
        const double day = k < budget.channelError.size() ? budget.channelError[k] : kDefaultCalibrationUncertainty;
        const double model = k < budget.modelOpticalDepth.size() ? budget.modelOpticalDepth[k] : 0.0;
        error[k] = std::hypot(day, airMass * model);
    }
    return error;
}

void AddModelTerms(DayBudget& budget, const std::vector<double>& channels) {
    budget.modelOpticalDepth.clear();
    for (double nm : channels) budget.modelOpticalDepth.push_back(ModelOpticalDepthUncertainty(nm));
    budget.modelBroadband = kBroadbandModelTerm;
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
    if (!(m > 0) || roles.aerosol.size() < 2 || row.aodSpectrum.size() < reading::kGridPoints ||
        row.spectrum.size() < reading::kGridPoints) {
        return out;
    }
    DirectPropagation propagation(row, channels, roles, budget);
    const std::vector<double>& aerosolNm = propagation.aerosolNm;
    const std::size_t n = aerosolNm.size();
    const bool haveWater = propagation.haveWater;
    const bool haveOzone = propagation.haveOzone;
    const auto ozonePerDu = [&](double nm) { return propagation.OzonePerDu(nm); };
    const auto add = [&](const std::vector<double>& d, auto gas, double dDirect) { propagation.Add(d, gas, dDirect); };
    const auto noGas = [](double) { return 0.0; };
    const std::vector<double> error = RowChannelErrors(budget, channels, m);
    std::vector<double> dayError(channels.size(), 0.0), modelError(channels.size(), 0.0);
    for (std::size_t k = 0; k < channels.size(); ++k) {
        dayError[k] = k < budget.channelError.size() ? budget.channelError[k] : kDefaultCalibrationUncertainty;
        modelError[k] = k < budget.modelOpticalDepth.size() ? m * budget.modelOpticalDepth[k] : 0.0;
    }
    // Each aerosol channel's current error e: its optical depth moves by -e /
    // m; the water-vapour channel's goes to the water alone. The day's errors
    // (calibration, noise) reach every value; the model's every value but
    // DNI, whose model term was measured end to end (the DNI the retrieval
    // makes of the reference's own currents holds what they do to it).
    for (const bool day : {true, false}) {
        const std::vector<double>& e = day ? dayError : modelError;
        for (std::size_t a = 0; a < n; ++a) {
            std::vector<double> d(n, 0);
            d[a] = -e[roles.aerosol[a]] / m;
            propagation.Add(d, noGas, 0, day);
        }
        if (haveWater) propagation.Add(std::vector<double>(n, 0), noGas, -e[roles.water], day);
    }
    // Pressure: the Rayleigh depth (the forward model's) the channels' aerosol
    // is left after. The depth is proportional to pressure, so its change
    // tau(p) dp / p is tau(p0) dp / p0 whatever the row's pressure.
    if (row.pressureKpa > 0) {
        const double rel = budget.pressureKpa / records::kStandardPressureKpa;
        std::vector<double> d;
        for (double nm : aerosolNm) d.push_back(-standardRayleighDepth(nm) * rel);
        add(d, [&](double nm) { return standardRayleighDepth(nm) * rel; }, 0);
    }
    // Ozone: the 610 nm channel's error over its ozone depth per DU, and the
    // retrieval's own spread.
    if (haveOzone && ozonePerDu(channels[roles.ozone]) > 0) {
        const double dOzone =
            std::hypot(error[roles.ozone] / ozonePerDu(channels[roles.ozone]), kOzoneRetrievalDu);
        std::vector<double> d;
        for (double nm : aerosolNm) d.push_back(-ozonePerDu(nm) * dOzone / m);
        add(d, [&](double nm) { return ozonePerDu(nm) * dOzone / m; }, 0);
    }

    return propagation.Result();
}

void PrepareAerosolGrid(DayBudget& budget, const std::vector<double>& channels) {
    const Roles roles = rolesOf(channels);
    auto& grid = budget.aerosolGrid;
    grid = {};
    for (std::size_t k : roles.aerosol) grid.channelsNm.push_back(channels[k]);
    if (grid.channelsNm.size() < 2) return;
    grid.band.resize(reading::kGridPoints);
    grid.weight.resize(reading::kGridPoints);
    for (std::size_t i = 0; i < reading::kGridPoints; ++i) {
        const double nm = reading::kFirstWavelengthNm + static_cast<double>(i);
        grid.band[i] = bandOf(grid.channelsNm, nm);
        grid.weight[i] = laterWeight(grid.channelsNm, grid.band[i], nm);
    }
}

RowUncertainty GlobalRowUncertainty(double ghi, double airMass, std::span<const float> spectrum,
                                    const std::vector<double>& channels, const DayBudget& budget) {
    RowUncertainty out = MissingUncertainty();
    if (!(ghi > 0) || channels.empty()) return out;
    std::vector<double> energy(channels.size(), 0);
    double total = 0;
    for (std::size_t i = 0; i < spectrum.size(); ++i) {
        if (!(spectrum[i] > 0)) continue;
        const double nm = reading::kFirstWavelengthNm + static_cast<double>(i);
        std::size_t nearest = 0;
        for (std::size_t k = 1; k < channels.size(); ++k) {
            if (std::abs(channels[k] - nm) < std::abs(channels[nearest] - nm)) nearest = k;
        }
        energy[nearest] += spectrum[i];
        total += spectrum[i];
    }
    if (!(total > 0)) return out;
    const double m = airMass > 0 ? airMass : kModelReferenceAirMass;
    const std::vector<double> error = RowChannelErrors(budget, channels, m);
    const double model = budget.modelBroadband * m / kModelReferenceAirMass;
    double var = kGhiFloor * kGhiFloor + model * model;
    for (std::size_t k = 0; k < channels.size(); ++k) {
        const double part = energy[k] / total * error[k];
        var += part * part;
    }
    out.irradiance = ghi * std::sqrt(var);
    return out;
}

}  // namespace uncertainty
