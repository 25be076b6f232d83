#include "uncertainty/model_uncertainty.h"

#include <algorithm>
#include <cmath>

namespace uncertainty {

namespace {

// How far a channel may lie from a measured one and still take its term, nm.
constexpr double kSameChannelNm = 15;

}  // namespace

double ModelOpticalDepthUncertainty(double channelNm) {
    double largest = 0, nearestTerm = 0, nearestDistance = kSameChannelNm;
    bool found = false;
    for (const ChannelModelTerm& term : kChannelModelTerms) {
        largest = std::max(largest, term.opticalDepth);
        const double distance = std::abs(term.nm - channelNm);
        if (distance <= nearestDistance) {
            nearestDistance = distance;
            nearestTerm = term.opticalDepth;
            found = true;
        }
    }
    return found ? nearestTerm : largest;
}

double ModelBroadbandUncertainty(double airMass) { return kBroadbandModelTerm * airMass / kModelReferenceAirMass; }

}  // namespace uncertainty
