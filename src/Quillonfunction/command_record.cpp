#include "Quillonfunction/command_record.h"

#include "spectrumGenerator/row_processing.h"

namespace Quillonfunction {

namespace {

// The row drivers' ozone-climatology site index: command mode has one site.
constexpr std::int64_t kCurrentVMET = 0;

}  // namespace

RowResult GetDirectProcessData(const variables::RawData& rawdata, const generalQLNfunction::UserSettings& settings,
                               const variables::Calibration& calibration, variables::ProcessedData& processedData) {
    // The driver marks implausible values in the record it is given; the
    // caller's record stays as read.
    variables::RawData row = rawdata;
    const auto outcome =
        spectrumGenerator::ProcessDirectRawData(row, calibration, generalQLNfunction::GeoLocationOf(settings),
                                                processedData, kCurrentVMET);
    return {outcome.available, outcome.error};
}

RowResult GetGlobalProcessData(const variables::RawData& rawdata, const generalQLNfunction::UserSettings& settings,
                               const variables::Calibration& calibration, variables::ProcessedData& processedData) {
    variables::RawData row = rawdata;
    const auto outcome =
        spectrumGenerator::ProcessGlobalRawData(row, calibration, generalQLNfunction::GeoLocationOf(settings),
                                                processedData, kCurrentVMET);
    return {outcome.available, outcome.error};
}

}  // namespace Quillonfunction
