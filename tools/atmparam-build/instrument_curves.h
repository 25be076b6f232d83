// The instrument's curves in the demonstration atmParam.data, on the filter
// and detector grid 300 ... 1800 nm (row 0 the wavelengths, row 1 the values):
//
// Filters    the twelve interference filters: peak transmittance 0.5 at the
//            named centre, full width at half maximum the named bandwidth,
//            fourth-order super-Gaussian flanks and 1e-5 out-of-band blocking.
// Detectors  responsivity = QE * wavelength / 1239.84 in A/W, QE a plateau
//            between logistic edges: silicon (BPW20RF: 0.9 from about 380 to
//            1030 nm; S2386-44K: 0.9 with a better ultraviolet edge at 330
//            nm), InGaAs (G12180: 0.85 from 930 to 1680 nm, about 1.06 A/W at
//            1550 nm). The generic silicon curve equals the BPW20RF one.
#pragma once

#include "records/atm_data.h"

namespace atmparam {

void AddFilters(records::Data& d);
void AddDetectors(records::Data& d);

}  // namespace atmparam
