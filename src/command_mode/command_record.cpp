#include "command_mode/command_record.h"

#include "retrieval/row_processing.h"

namespace command_mode {

namespace {

// The row drivers' ozone-climatology site index: command mode has one site.
constexpr std::int64_t kCurrentVMET = 0;

// The record's run-mode argument names the instrument kind; a calibration of
// the other kind would give currents of the wrong channels (or none at all).
records::MaybeError checkKind(records::InstrumentKind kind, const records::Calibration& calibration) {
    const auto serial = calibration.SerialNumber;
    if (records::KindOfSerial(serial) == kind) return std::nullopt;
    const std::string mode = kind == records::InstrumentKind::Direct ? "d" : "g";
    return records::Error{"The record is given as \"" + mode + "\" (" + std::string(records::KindName(kind)) +
                            " instrument) but the calibration is of the " +
                            std::string(records::KindName(records::KindOfSerial(serial))) + " instrument SN" +
                            std::to_string(serial)};
}

}  // namespace

RowResult GetDirectProcessData(const records::RawData& rawdata, const station::UserSettings& settings,
                               const records::Calibration& calibration, records::ProcessedData& processedData) {
    // The driver marks implausible values in the record it is given; the
    // caller's record stays as read.
    if (auto error = checkKind(records::InstrumentKind::Direct, calibration)) return {false, error};
    records::RawData row = rawdata;
    const auto outcome =
        retrieval::ProcessDirectRawData(row, calibration, station::GeoLocationOf(settings),
                                                processedData, kCurrentVMET);
    return {outcome.available, outcome.error};
}

RowResult GetGlobalProcessData(const records::RawData& rawdata, const station::UserSettings& settings,
                               const records::Calibration& calibration, records::ProcessedData& processedData) {
    if (auto error = checkKind(records::InstrumentKind::Global, calibration)) return {false, error};
    records::RawData row = rawdata;
    const auto outcome =
        retrieval::ProcessGlobalRawData(row, calibration, station::GeoLocationOf(settings),
                                                processedData, kCurrentVMET);
    return {outcome.available, outcome.error};
}

}  // namespace command_mode
