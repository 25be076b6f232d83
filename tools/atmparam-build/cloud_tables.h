// IC and WC of the demonstration atmParam.data: ice- and water-cloud
// transmission shapes, 51 rows (cloud cases of growing optical thickness) x
// 901 columns (950 ... 1850 nm): exp(-s * a(lambda)) with absorption shapes
// a that rise from 1 um to the 1.45-1.55 um band (ice more at 1.55 um) and s
// chosen so the 1550 nm value falls linearly from 1 (row 0) to 0.2 (row 50),
// the range of ratios the cloud model searches. All values are positive and
// smooth.
#pragma once

#include "records/atm_data.h"

namespace atmparam {

void AddCloudTables(records::Data& d);

}  // namespace atmparam
