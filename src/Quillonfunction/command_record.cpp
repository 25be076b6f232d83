#include "Quillonfunction/command_record.h"

#include "spectrumGenerator/row_processing.h"

namespace Quillonfunction {

namespace {

// The row drivers' ozone-climatology site index: command mode has one site.
constexpr std::int64_t kCurrentVMET = 0;

// The record's run-mode argument names the instrument kind; a calibration of
// the other kind would give currents of the wrong channels (or none at all).
variables::MaybeError checkKind(variables::InstrumentKind kind, const variables::Calibration& calibration) {
    const auto serial = calibration.SerialNumber;
    if (variables::KindOfSerial(serial) == kind) return std::nullopt;
    const std::string mode = kind == variables::InstrumentKind::Direct ? "d" : "g";
    return variables::Error{"The record is given as \"" + mode + "\" (" + std::string(variables::KindName(kind)) +
                            " instrument) but the calibration is of the " +
                            std::string(variables::KindName(variables::KindOfSerial(serial))) + " instrument SN" +
                            std::to_string(serial)};
}

}  // namespace

RowResult GetDirectProcessData(const variables::RawData& rawdata, const generalQLNfunction::UserSettings& settings,
                               const variables::Calibration& calibration, variables::ProcessedData& processedData) {
    // The driver marks implausible values in the record it is given; the
    // caller's record stays as read.
    if (auto error = checkKind(variables::InstrumentKind::Direct, calibration)) return {false, error};
    variables::RawData row = rawdata;
    const auto outcome =
        spectrumGenerator::ProcessDirectRawData(row, calibration, generalQLNfunction::GeoLocationOf(settings),
                                                processedData, kCurrentVMET);
    return {outcome.available, outcome.error};
}

RowResult GetGlobalProcessData(const variables::RawData& rawdata, const generalQLNfunction::UserSettings& settings,
                               const variables::Calibration& calibration, variables::ProcessedData& processedData) {
    if (auto error = checkKind(variables::InstrumentKind::Global, calibration)) return {false, error};
    variables::RawData row = rawdata;
    const auto outcome =
        spectrumGenerator::ProcessGlobalRawData(row, calibration, generalQLNfunction::GeoLocationOf(settings),
                                                processedData, kCurrentVMET);
    return {outcome.available, outcome.error};
}

}  // namespace Quillonfunction
