// The plausibility test of one raw row.
#pragma once

#include "records/records.h"

namespace raw_input {

// Marks a row whose housekeeping values cannot be physical and repairs a
// missing internal temperature. In this order:
//  1. implausible when Pressure <= 30 or >= 110 kPa, either temperature below
//     -49 or above 65 degC, or any channel voltage below 0 mV (a NaN compares
//     false and never marks a row);
//  2. an Internal_Temperature of exactly 0 (as read) becomes the ambient
//     temperature plus the instrument's typical inside excess: +1.5092 degC
//     with at most 6 voltages (direct), +1.9925 degC with 7 or more (global);
//  3. an implausible row gets -1 in both temperatures, the pressure and every
//     voltage, overriding step 2.
// Returns true when the row is implausible.
bool RawDataValidation(records::RawData& rawdata);

}  // namespace raw_input
