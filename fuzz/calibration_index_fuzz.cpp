// The calibration index of a station (calibration_history/calibration_index.h):
// the first byte chooses the instrument's channel count (1 to 9), the rest
// is the index text.
//
// Properties: a failure is one short text without a control character; an
// index read is in date order with distinct dates, names that print as they
// are, and one relative uncertainty per channel from 0 to 1 (100 %).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "calibration_history/calibration_index.h"
#include "calibration_history/printable_name.h"
#include "message_check.h"

namespace {

void check(bool property) {
    if (!property) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t channels = 1 + data[0] % 9;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto parsed = calibration_history::ParseIndex(text, "calibrations_SN120.csv", channels);
    if (const auto* e = std::get_if<records::Error>(&parsed)) {
        fuzz::CheckMessage(e->text);
        for (char c : e->text) check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
        return 0;
    }
    const auto& entries = std::get<std::vector<calibration_history::DatedCalibration>>(parsed);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& entry = entries[i];
        if (i > 0) check(entries[i - 1].day < entry.day);
        check(!entry.file.empty() && calibration_history::PrintableName(entry.file) == entry.file);
        check(entry.uncertainty.size() == channels);
        for (double u : entry.uncertainty) check(std::isfinite(u) && u >= 0 && u <= 1);
        const auto again = calibration_history::ParseDay(calibration_history::DayText(entry.day));
        check(std::holds_alternative<calibration_history::DayNumber>(again) &&
              std::get<calibration_history::DayNumber>(again) == entry.day);
    }
    return 0;
}
