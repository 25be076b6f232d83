// The calibration file: JSON text into the calibration record, then the
// channel-count check the run applies before any model step reads it, and
// the serial number taken from a file name.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "message_check.h"
#include "instrument/instrument.h"
#include "station/calibration_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = station::ParseCalibration(text, "VMET_Calibration_SN107.json");
    if (const auto* error = std::get_if<records::Error>(&parsed)) fuzz::CheckMessage(error->text);
    if (const auto* calibration = std::get_if<records::Calibration>(&parsed)) {
        const auto described = instrument::DescribeInstrument(calibration->SerialNumber);
        fuzz::CheckMessage(station::CheckCalibrationChannels(*calibration, described, "VMET_Calibration_SN107.json"));
        station::SerialFromFileName(text.substr(0, 64), described);
    }
    return 0;
}
