// A file name read from a folder listing or an index, fit for a message on
// a terminal: a name may hold any byte but '/' and NUL, and an escape
// sequence echoed raw would recolour, move or retitle the user's terminal.
#pragma once

#include <string>
#include <string_view>

namespace calibration_history {

// name with every control character (C0, DEL, C1) and every byte outside
// well-formed UTF-8 written as \xNN; backslash itself as \x5C, so that the
// text reads back unambiguously.
std::string PrintableName(std::string_view name);

}  // namespace calibration_history
