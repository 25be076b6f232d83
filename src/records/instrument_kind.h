// The two kinds of Varomet, told apart by the serial number: the direct
// instrument (below 1000; direct normal irradiance, six channels) and the
// global instrument (1000 and above; global horizontal irradiance, seven or
// nine channels, with the diffuse sky and cloud models).
#pragma once

#include <cstdint>
#include <string_view>

namespace records {

enum class InstrumentKind { Direct, Global };

inline constexpr std::int64_t kFirstGlobalSerial = 1000;

inline bool IsDirectInstrument(std::int64_t serial) { return serial < kFirstGlobalSerial; }

inline InstrumentKind KindOfSerial(std::int64_t serial) {
    return IsDirectInstrument(serial) ? InstrumentKind::Direct : InstrumentKind::Global;
}

// "direct" or "global", for messages.
inline std::string_view KindName(InstrumentKind kind) { return kind == InstrumentKind::Direct ? "direct" : "global"; }

}  // namespace records
