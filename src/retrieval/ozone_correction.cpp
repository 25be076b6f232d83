#include "retrieval/ozone_correction.h"

#include <cmath>

#include "numeric/math.h"

namespace retrieval {

double OzoneCorrectionFactor(const instrument::Instrument& instrument, double elevationDeg) {
    if (!instrument.ozoneCorrection || !(elevationDeg >= kOzoneCorrectionElevationDeg)) return 1;
    // The summary's air mass, multiply then divide: (elevation x pi) / 180.
    const double radians = (elevationDeg * numeric::Pi) / 180;
    const double m = 1 / std::sin(radians);
    const double e = std::exp(-0.5927 * m);
    return 1.0359 - (0.321 * e);
}

}  // namespace retrieval
