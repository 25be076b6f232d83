/*
 * Builds the summary's path from a date and an instrument and stores a complete table there.
 * storeSummaryData supplies only the executable's folder; StoreSummaryDataIn does the work with
 * any base.
 */
#include "outputs/summary_file.h"

#include <system_error>

#include "file_safety/executable_folder.h"
#include "file_safety/make_folders.h"
#include "file_safety/replace_file.h"
#include "outputs/number_format.h"

namespace outputs {

std::filesystem::path SummaryFilePath(const std::filesystem::path& base, std::int64_t year, std::int64_t month,
                                      std::int64_t day, const instrument::Instrument& instrument) {
    // The year is written as it is, month and day with two digits: month 3 becomes "03", so names
    // of one instrument sort by date while the years have equal length.
    const std::string name = std::to_string(year) + "-" + FormatZeroFilled(month, 2) + "-" + FormatZeroFilled(day, 2) +
                             "_VMET_Data_SN" + std::to_string(instrument.serial) + ".csv";
    return base / "Processed Data" / std::string(instrument.folderWord) / "daily summary files" / name;
}

records::MaybeError StoreSummaryDataIn(const std::filesystem::path& base, std::int64_t year, std::int64_t month,
                                         std::int64_t day, const instrument::Instrument& instrument,
                                         const std::vector<CsvRow>& data) {
    const auto path = SummaryFilePath(base, year, month, day, instrument);
    // The folders come first because the file cannot be created in a missing one. A failure here
    // returns before anything at path is touched.
    if (auto error = file_safety::MakeFoldersFor(path)) return error;
    return file_safety::ReplaceFile(path, CsvText(data), file_safety::Durability::Synced);
}

records::MaybeError storeSummaryData(std::int64_t year, std::int64_t month, std::int64_t day,
                                       const instrument::Instrument& instrument, const std::vector<CsvRow>& data) {
    return StoreSummaryDataIn(file_safety::ExecutableFolder(), year, month, day, instrument, data);
}

}  // namespace outputs
