// The plausibility test of one raw row.
#pragma once

#include "records/instrument_kind.h"
#include "records/records.h"

namespace raw_input {

// The housekeeping pressure of a plausible row lies strictly between these, kPa.
inline constexpr double kMinPlausiblePressure = 30;
inline constexpr double kMaxPlausiblePressure = 110;

// The largest channel voltage a row can hold, mV. Both instruments log their
// channels through a data logger's analogue inputs, whose widest range is
// +-10 V; the demonstration days peak near 2.1 V (direct) and 1.8 V
// (global), and a global reading is a current times a gain of up to 5000.
// The limit leaves a factor of ten over the widest input range, so that no
// reading is ever marked, while a value no front end gives (1e30 mV, which
// would otherwise pass for a bright sky) is implausible as a negative
// voltage is.
inline constexpr double kMaxChannelVoltage = 100000;

// The offsets from UTC that civil clocks keep, hours: UTC-12 (Baker Island)
// to UTC+14 (the Line Islands). A raw row's zone outside them (or not a
// number) cannot date its row: the reader refuses the file, as it refuses
// a timestamp it cannot read.
inline constexpr double kMinTimezone = -12;
inline constexpr double kMaxTimezone = 14;
inline constexpr const char* kTimezoneRangeText = "-12 to +14 h, the zones of civil clocks";
inline bool TimezoneInRange(double hours) { return hours >= kMinTimezone && hours <= kMaxTimezone; }

// Marks a row whose housekeeping values cannot be physical and repairs a
// missing internal temperature. In this order:
//  1. implausible when Pressure <= 30 or >= 110 kPa, either temperature below
//     -49 or above 65 degC, or any channel voltage below 0 mV or above
//     kMaxChannelVoltage (a NaN compares false and never marks a row);
//  2. an Internal_Temperature of exactly 0 (as read) becomes the ambient
//     temperature plus the inside excess of the kind whose layout the row was
//     read with (+1.5092 degC direct, +1.9925 degC global);
//  3. an implausible row gets -1 in both temperatures, the pressure and every
//     voltage, overriding step 2.
// Returns true when the row is implausible.
bool RawDataValidation(records::RawData& rawdata, records::InstrumentKind kind);

// A raw row after its plausibility check, with the verdict the row drivers act on.
struct CheckedRow {
    records::RawData row;
    bool implausible = false;
};

// The check of a row read from a raw data file: the test above, run until
// the row no longer changes. A substituted inside temperature is then tested
// like a read one (ambient within range plus the inside excess can pass
// 65 degC); nothing else changes on the second run.
CheckedRow CheckRawRow(records::RawData rawdata, records::InstrumentKind kind);

}  // namespace raw_input
