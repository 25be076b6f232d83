/*
 * Runs the clear-sky model for a documented atmosphere and sets its direct beam beside a reference
 * spectrum, by channel and over broad wavelength ranges. The reference must first pass through
 * ReferenceOnGrid, because CompareWithReference expects it on the same 1 nm grid as the model's
 * spectrum. Both spectra then go through the same band weighting and the same sums, so a departure
 * reflects the spectra and not the way they are weighed. FormatComparison turns the finished
 * result into text.
 */
#include "reference_check.h"

#include <cmath>

#include <fmt/format.h>

#include "bin_average.h"
#include "forward_model/clear_sky.h"
#include "records/constants.h"

namespace atmparam {

namespace {

constexpr int kFirstNm = static_cast<int>(records::kGridFirstWavelength);
constexpr int kLastNm = static_cast<int>(records::kGridLastWavelength);

// The reference's aerosol on the grid: tau500 * (lambda / 500 nm)^-alpha.
numeric::Vector aerosolOnGrid(const ReferenceAtmosphere& a) {
    numeric::Vector tau(static_cast<std::size_t>(records::kGridLength));
    for (std::size_t i = 0; i < tau.size(); ++i) {
        const double nm = kFirstNm + static_cast<double>(i);
        // At 500 nm the base is 1 and both exponents give aod500, so the curve has no step where
        // they change. With aod500 0.084 and alphaAbove500 1.444, 1000 nm gives 0.084 * 2^-1.444 =
        // 0.031.
        const double alpha = nm < 500 ? a.alphaBelow500 : a.alphaAbove500;
        tau[i] = a.aod500 * std::pow(nm / 500, -alpha);
    }
    return tau;
}

// Both ends count and must lie on the grid, because nm - kFirstNm is itself the index.
double sumOver(const numeric::Vector& spectrum, int fromNm, int toNm) {
    double sum = 0;  // 1 nm bins: the sum is the integral in W/m2
    for (int nm = fromNm; nm <= toNm; ++nm) sum += spectrum[static_cast<std::size_t>(nm - kFirstNm)];
    return sum;
}

}  // namespace

std::variant<numeric::Vector, records::Error> ReferenceOnGrid(const ReferenceSpectrum& reference,
                                                              const std::string& source) {
    // Copies, because end points may be added below. front() and back() need at least one row;
    // ReadReferenceSpectrum returns no fewer than two.
    auto x = reference.wavelengthNm;
    auto y = reference.directNormal;
    // A reference that starts at 280 nm gets a point at 279.5 nm with the same value. One that
    // starts later is left as it is, so that BinAverage can report the gap; the upper end is
    // treated alike.
    if (x.front() > kFirstNm - 0.5 && x.front() <= kFirstNm) {
        x.insert(x.begin(), kFirstNm - 0.5);
        y.insert(y.begin(), y.front());
    }
    if (x.back() < kLastNm + 0.5 && x.back() >= kLastNm) {
        x.push_back(kLastNm + 0.5);
        y.push_back(y.back());
    }
    auto binned = BinAverage(x, y, kFirstNm, kLastNm);
    if (!binned)
        return records::Error{fmt::format("{}: the reference spectrum does not cover {} to {} nm", source, kFirstNm,
                                          kLastNm)};
    return std::move((*binned)[1]);
}

std::variant<ReferenceComparison, records::Error> CompareWithReference(const forward_model::RowContext& context,
                                                                       const numeric::Vector& referenceOnGrid,
                                                                       const ReferenceAtmosphere& atmosphere,
                                                                       double channelUncertainty) {
    auto row = forward_model::SetUpInstrumentRow(context, 0);
    if (auto* e = std::get_if<records::Error>(&row)) return *e;
    const auto& instrumentRow = std::get<forward_model::InstrumentRow>(row);

    forward_model::AtmosphereState state;
    state.aerosol = forward_model::AerosolOpticalDepth{aerosolOnGrid(atmosphere)};
    // The atmosphere is given in Dobson units and the model takes atm-cm: 343.8 DU becomes 0.3438.
    state.ozoneAtmCm = atmosphere.ozoneDu / 1000;
    state.waterCm = atmosphere.waterCm;
    state.pressureKpa = atmosphere.pressureKpa;
    state.temperatureC = atmosphere.temperatureC;
    const forward_model::Geometry geometry{90 - atmosphere.zenithDeg, 1};
    auto modelled = forward_model::ClearSkyModel(state, geometry, instrumentRow,
                                                 forward_model::AirMassLaw::DirectSlantPath);
    if (auto* e = std::get_if<records::Error>(&modelled)) return *e;
    const auto& sky = std::get<forward_model::ClearSky>(modelled);

    ReferenceComparison out;
    out.airMass = sky.airMasses.aerosol;
    out.channelUncertainty = channelUncertainty;
    // The direct beam of both, through every channel's band (for a global
    // instrument too: the reference is a direct normal spectrum).
    const auto model = forward_model::BandCurrents(instrumentRow, sky.directNormal);
    const auto reference = forward_model::BandCurrents(instrumentRow, referenceOnGrid);
    for (std::size_t c = 0; c < model.size(); ++c) {
        ChannelDeparture d;
        d.nm = context.instrument.channels[c];
        d.referenceCurrent = reference[c];
        d.modelCurrent = model[c];
        d.relative = model[c] / reference[c] - 1;
        // A model current 2 % too high at air mass 1.5 gives -ln(1.02) / 1.5 = -0.0132: more light
        // means less optical depth, so the two departures have opposite signs.
        d.opticalDepth = -std::log(model[c] / reference[c]) / out.airMass;
        // Written as a negated <= so that a NaN departure counts as outside; a plain > would be
        // false for it.
        d.outside = !(std::fabs(d.relative) <= channelUncertainty);
        out.channels.push_back(d);
    }
    // The whole grid comes first, then three ranges that meet without a gap or a shared bin, so
    // their integrals add up to the first.
    for (const auto& [from, to] : {std::pair{kFirstNm, kLastNm}, {kFirstNm, 999}, {1000, 2499}, {2500, kLastNm}})
        out.broadband.push_back({from, to, sumOver(referenceOnGrid, from, to), sumOver(sky.directNormal, from, to)});
    return out;
}

std::string FormatComparison(const ReferenceComparison& comparison) {
    std::string text = fmt::format(
        "Channel (nm)  Reference current  Model current  Current (%)  Optical depth  Outside {:.2f} %\n",
        100 * comparison.channelUncertainty);
    for (const auto& c : comparison.channels)
        text += fmt::format("{:>12g}  {:>17.5g}  {:>13.5g}  {:>+11.2f}  {:>+13.4f}  {}\n", c.nm, c.referenceCurrent,
                            c.modelCurrent, 100 * c.relative, c.opticalDepth, c.outside ? "yes" : "no");
    text += fmt::format("Air mass {:.4f}; optical depth = -ln(model / reference) / air mass\n", comparison.airMass);
    for (const auto& b : comparison.broadband)
        text += fmt::format("Direct normal {}-{} nm: reference {:.2f} W/m2, model {:.2f} W/m2, {:+.2f} %\n", b.fromNm,
                            b.toNm, b.reference, b.model, 100 * (b.model / b.reference - 1));
    return text;
}

}  // namespace atmparam
