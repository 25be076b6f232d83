// The 54 tables of atmParam.data by name, in file order. The stream codec
// matches fields by these names; the data checks name tables by them.
#pragma once

#include <array>
#include <string_view>

#include "records/atm_data.h"

namespace reference_data {

// Pairs a table's stream name with a pointer to member, so one loop over DataFields reaches the
// matching table of whichever Data object it is applied to, as in data.*(field.table).
struct DataField {
    std::string_view name;
    numeric::Table records::Data::*table;
};

// One argument yields both the text and the member, so the two cannot drift apart; renaming a
// member of records::Data therefore also changes the name written to the stream.
#define QUILLON_FIELD(name) DataField{#name, &records::Data::name}
// The order is part of the stream: the writer sends each filled table as the step from the last
// index sent, starting at -1, so tables 0 and 2 with 1 empty go out as steps 1 and 2. With fewer
// than 54 entries the rest would be filled with empty names and null member pointers.
inline constexpr std::array<DataField, 54> DataFields = {
    QUILLON_FIELD(T365nm_10nm), QUILLON_FIELD(T420nm_10nm), QUILLON_FIELD(T425nm_25nm), QUILLON_FIELD(T492nm_10nm),
    QUILLON_FIELD(T610nm_10nm), QUILLON_FIELD(T676nm_10nm), QUILLON_FIELD(T780nm_10nm), QUILLON_FIELD(T880nm_10nm),
    QUILLON_FIELD(T940nm_10nm), QUILLON_FIELD(T950nm_10nm), QUILLON_FIELD(T1250nm_25nm), QUILLON_FIELD(T1550nm_25nm),
    QUILLON_FIELD(AM0_orvelle),
    QUILLON_FIELD(BrO), QUILLON_FIELD(CH2O), QUILLON_FIELD(CH4), QUILLON_FIELD(CO), QUILLON_FIELD(CO2),
    QUILLON_FIELD(ClNO), QUILLON_FIELD(H2O), QUILLON_FIELD(HNO2), QUILLON_FIELD(HNO3), QUILLON_FIELD(N),
    QUILLON_FIELD(N2), QUILLON_FIELD(N2O), QUILLON_FIELD(NH3), QUILLON_FIELD(NO), QUILLON_FIELD(NO2),
    QUILLON_FIELD(NO3), QUILLON_FIELD(O2), QUILLON_FIELD(O3I), QUILLON_FIELD(O3T), QUILLON_FIELD(O3U),
    QUILLON_FIELD(O4), QUILLON_FIELD(SO2I), QUILLON_FIELD(SO2U),
    QUILLON_FIELD(Si_photodiode_responsivity), QUILLON_FIELD(Si_responsivity_BPW20RF),
    QUILLON_FIELD(Si_responsivity_s2386_44k), QUILLON_FIELD(Ingaas_responsivity_g12180),
    QUILLON_FIELD(O3_map_01), QUILLON_FIELD(O3_map_02), QUILLON_FIELD(O3_map_03), QUILLON_FIELD(O3_map_04),
    QUILLON_FIELD(O3_map_05), QUILLON_FIELD(O3_map_06), QUILLON_FIELD(O3_map_07), QUILLON_FIELD(O3_map_08),
    QUILLON_FIELD(O3_map_09), QUILLON_FIELD(O3_map_10), QUILLON_FIELD(O3_map_11), QUILLON_FIELD(O3_map_12),
    QUILLON_FIELD(IC), QUILLON_FIELD(WC),
};
#undef QUILLON_FIELD

}  // namespace reference_data
