// The retrieval fed a reference spectrum's channel currents: a raw row of
// the instrument at a sea-level site at 40 N on the Greenwich meridian
// (where the demonstration tables' ozone climatology, the retrieval's first
// guess, holds 341 DU in April, near G173's 344 DU: the ozone search pulls
// toward it), on 4 April 2021 (Earth-Sun distance 1.0000 AU, as the reference's), at the
// second the sun stands nearest the reference's elevation, its voltages
// those that give the reference's currents (the detector at its reference
// temperature), solved by the instrument's row driver (retrieval::SolveRow,
// as quillon solves every row). What it retrieves is set beside the
// reference's documented atmosphere.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "forward_model/row_context.h"
#include "records/error.h"
#include "reference_check.h"

namespace atmparam {

struct ReferenceRetrieval {
    double elevationDeg = 0;      // of the raw row
    double aod500 = 0;            // retrieved (direct instrument; NaN otherwise)
    double angstrom440to870 = 0;  // from the retrieved AOD spectrum: ln(tau440 / tau870) / ln(870 / 440)
    double ozoneDu = 0;
    double waterCm = 0;
    double broadband = 0;         // the solved spectrum over 280-4000 nm, W/m2
    double referenceAngstrom = 0; // the reference aerosol's, the same way
};

// The row is solved on the context's instrument, tables and calibration;
// context.location must be the site above (kRetrievalSiteLatitude, kRetrievalSiteLongitude, sea level).
inline constexpr double kRetrievalSiteLatitude = 40, kRetrievalSiteLongitude = 0;
std::variant<ReferenceRetrieval, records::Error> RetrieveFromReference(const forward_model::RowContext& context,
                                                                      const std::vector<double>& referenceCurrents,
                                                                      const ReferenceAtmosphere& atmosphere);

// The retrieval beside the reference's atmosphere, as the check prints it.
std::string FormatRetrieval(const ReferenceRetrieval& retrieval, const ReferenceAtmosphere& atmosphere);

}  // namespace atmparam
