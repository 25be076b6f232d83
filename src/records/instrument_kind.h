// The two kinds of Varomet: the direct instrument (direct normal irradiance,
// six channels) and the global instrument (global horizontal irradiance,
// seven or nine channels, with the diffuse sky and cloud models). Which kind
// an instrument is, and everything else about it, is described once by
// instrument::DescribeInstrument.
#pragma once

#include <string_view>

namespace records {

enum class InstrumentKind { Direct, Global };

// "direct" or "global", for messages.
inline std::string_view KindName(InstrumentKind kind) { return kind == InstrumentKind::Direct ? "direct" : "global"; }

}  // namespace records
