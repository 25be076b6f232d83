// The check of a set of reference tables against a published reference
// spectrum: the forward model (forward_model::ClearSkyModel, the one entry
// every caller of modelled light goes through) run for the reference's
// documented atmosphere and sun, its direct normal spectrum set beside the
// reference's, both weighed by every channel's band as the instrument weighs
// light (forward_model::BandCurrents), and both integrated over the grid.
//
// Departures are model minus reference: a channel's current in per cent of
// the reference's, and as the optical depth the model has too much,
// -ln(I_model / I_reference) / m with m the model's aerosol air mass (the
// depth a retrieval would put into the aerosol). A channel is outside the
// stated uncertainty when its current departs by more than the standard
// uncertainty the products state for a channel current.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "forward_model/row_context.h"
#include "records/error.h"
#include "reference_spectrum.h"

namespace atmparam {

// A reference's documented atmosphere. The aerosol is an Angstrom law in two
// parts, as SMARTS gives its aerosol models: exponent alphaBelow500 below
// 500 nm and alphaAbove500 from 500 nm on, both through aod500.
struct ReferenceAtmosphere {
    double aod500 = 0;
    double alphaBelow500 = 0, alphaAbove500 = 0;
    double ozoneDu = 0;
    double waterCm = 0;
    double pressureKpa = 0;
    double temperatureC = 0;
    double zenithDeg = 0;  // solar zenith angle
};

// ASTM G173-03 direct normal (SMARTS 2.9.2; Gueymard, Myers and Emery,
// Solar Energy 73 (2002) 443-467): U.S. Standard Atmosphere 1976 at sea level
// (101.325 kPa, 15 C), 0.3438 atm-cm ozone, 1.4164 cm water, Shettle and
// Fenn's rural aerosol with AOD 0.084 at 500 nm, air mass 1.5 (zenith
// 48.236 deg by Kasten and Young 1989). The rural model's two exponents are
// SMARTS's for that model at the atmosphere's humidity as we read them
// (0.933 and 1.444); the check takes others on its command line. The
// reference direct beam holds the circumsolar light within 2.5 deg of the
// sun's centre, which no part of this model has.
inline constexpr ReferenceAtmosphere kAstmG173Direct{0.084, 0.933, 1.444, 343.8, 1.4164, 101.325, 15, 48.236};

struct ChannelDeparture {
    double nm = 0;                 // nominal wavelength
    double referenceCurrent = 0;   // the instrument's unit (uA direct, nA global)
    double modelCurrent = 0;
    double relative = 0;           // model / reference - 1
    double opticalDepth = 0;       // -ln(model / reference) / m
    bool outside = false;          // |relative| > the stated uncertainty
};

struct BroadbandDeparture {
    int fromNm = 0, toNm = 0;      // inclusive
    double reference = 0, model = 0;  // W/m2
};

struct ReferenceComparison {
    double airMass = 0;             // the model's aerosol air mass
    double channelUncertainty = 0;  // relative, as stated
    std::vector<ChannelDeparture> channels;
    std::vector<BroadbandDeparture> broadband;  // 280-4000, then 280-999, 1000-2499, 2500-4000 nm
};

// The reference on the model's grid (280-4000 nm, 1 nm bins, BinAverage). A
// reference that starts or ends within half a nanometre of the grid's ends is
// held flat over that last half nanometre (ASTM G173 runs 280-4000 nm); one
// that covers less is an error.
std::variant<numeric::Vector, records::Error> ReferenceOnGrid(const ReferenceSpectrum& reference,
                                                              const std::string& source);

// The comparison for the context's instrument (its calibration's factors,
// the detector at its reference temperature) on the context's tables.
// channelUncertainty: the relative standard uncertainty of a channel
// current as the products state it.
std::variant<ReferenceComparison, records::Error> CompareWithReference(const forward_model::RowContext& context,
                                                                       const numeric::Vector& referenceOnGrid,
                                                                       const ReferenceAtmosphere& atmosphere,
                                                                       double channelUncertainty);

// The comparison as the check prints it: a table of the channels, then the
// broadband lines.
std::string FormatComparison(const ReferenceComparison& comparison);

}  // namespace atmparam
