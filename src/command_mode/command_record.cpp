/*
 * Runs a single command-line record through the same row solver as the batch. The two public
 * functions differ only in the kind they ask for; processRow refuses a calibration of the other
 * kind, tests the record's plausibility, builds the row context and hands both to SolveRow. The
 * solved fields go to the caller's processedData, while the return value tells whether there is a
 * spectrum and what failed.
 */
#include "command_mode/command_record.h"

#include "raw_input/raw_validation.h"
#include "retrieval/row_processing.h"

namespace command_mode {

namespace {

// The row drivers' ozone-climatology site index: command mode has one site.
constexpr std::int64_t kCurrentVMET = 0;

// The record's run-mode argument names the instrument kind; an instrument of
// the other kind would give currents of the wrong channels (or none at all).
records::MaybeError checkKind(records::InstrumentKind kind, const instrument::Instrument& instrument) {
    // The kind compared here was described from the calibration's serial number, so a mismatch
    // means the mode argument and the calibration file do not belong together.
    if (instrument.kind == kind) return std::nullopt;
    const std::string mode = kind == records::InstrumentKind::Direct ? "d" : "g";
    return records::Error{"The record is given as \"" + mode + "\" (" + std::string(records::KindName(kind)) +
                            " instrument) but the calibration is of the " +
                            std::string(records::KindName(instrument.kind)) + " instrument SN" +
                            std::to_string(instrument.serial)};
}

RowResult processRow(records::InstrumentKind kind, const records::RawData& rawdata,
                     const station::UserSettings& settings, const records::Calibration& calibration,
                     const instrument::Instrument& instrument, const reference_data::ReferenceTables& tables,
                     records::ProcessedData& processedData) {
    // Returning before anything is solved leaves processedData as the caller passed it.
    if (auto error = checkKind(kind, instrument)) return {false, error};
    // The one record of command mode takes the plausibility test once.
    raw_input::CheckedRow row{rawdata, false};
    // The test gets the row inside CheckedRow and its verdict is stored beside it, so SolveRow
    // sees the marked values together with the flag.
    row.implausible = raw_input::RawDataValidation(row.row, instrument.kind);
    const records::GeoLocation location = station::GeoLocationOf(settings);
    const forward_model::RowContext context{instrument, tables, calibration, location, kCurrentVMET};
    auto solved = retrieval::SolveRow(row, context);
    // Only the fields are moved out, so the outcome can still be read below. They are handed over
    // even when the outcome holds an error.
    processedData = std::move(solved.fields);
    return {solved.outcome.available, solved.outcome.error};
}

}  // namespace

RowResult GetDirectProcessData(const records::RawData& rawdata, const station::UserSettings& settings,
                               const records::Calibration& calibration, const instrument::Instrument& instrument,
                               const reference_data::ReferenceTables& tables, records::ProcessedData& processedData) {
    return processRow(records::InstrumentKind::Direct, rawdata, settings, calibration, instrument, tables,
                      processedData);
}

RowResult GetGlobalProcessData(const records::RawData& rawdata, const station::UserSettings& settings,
                               const records::Calibration& calibration, const instrument::Instrument& instrument,
                               const reference_data::ReferenceTables& tables, records::ProcessedData& processedData) {
    return processRow(records::InstrumentKind::Global, rawdata, settings, calibration, instrument, tables,
                      processedData);
}

}  // namespace command_mode
