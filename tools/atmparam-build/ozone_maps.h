// O3_map_01 ... O3_map_12 of the demonstration atmParam.data: a zonal and
// seasonal ozone climatology on 181 latitudes x 241 longitudes, 265 DU at
// the equator rising as sin^2 of latitude by 95 DU towards the poles, a
// spring maximum of up to 60 DU (March-April in the north,
// September-October in the south) and a +-5 DU longitudinal wave; values
// stay within 250 to 450 DU.
#pragma once

#include "records/atm_data.h"

namespace atmparam {

void AddOzoneMaps(records::Data& d);

}  // namespace atmparam
