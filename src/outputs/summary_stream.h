// A daily summary built as its rows arrive, so that a raw file of any length
// is summarised in bounded memory.
//
// Rows are held as text up to a block (a day of one-minute rows fits many
// times over) and then written as storeSummaryData writes a table. A longer
// table goes on into a temporary file beside the summary, created anew
// (O_CREAT | O_EXCL | O_NOFOLLOW), which Finish flushes to disk and renames to
// the summary's name, known only from the file's last row. A failure to make
// or write the temporary file is reported by Finish, where writing the whole
// table would report it, and names the summary file. A device, FIFO or socket
// at the summary's name is written into on both ways, as ReplaceFile does.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "instrument/instrument.h"
#include "outputs/csv_writer.h"
#include "records/error.h"

namespace outputs {

class SummaryStream {
public:
    static constexpr std::size_t kBlockBytes = std::size_t{4} << 20;

    // The summary of the instrument below base (the executable's folder).
    SummaryStream(std::filesystem::path base, instrument::Instrument instrument, std::size_t blockBytes = kBlockBytes);
    // Removes a temporary file that was not renamed into place.
    ~SummaryStream();
    SummaryStream(const SummaryStream&) = delete;
    SummaryStream& operator=(const SummaryStream&) = delete;

    void Add(const CsvRow& row);

    // Writes the summary dated year-month-day. A summary of that name with
    // the same header keeps the rows whose time stamps the new one lacks
    // (MergeEarlierSummary); any other file of the name is replaced.
    records::MaybeError Finish(std::int64_t year, std::int64_t month, std::int64_t day);

private:
    void spill();
    // The union with an earlier summary at path, or nothing to merge.
    std::variant<std::optional<std::string>, records::Error> merged(const std::filesystem::path& path);
    // When a special file is at path: the spilled rows written into it (the
    // temporary file stays open, for the destructor to remove), or the failure.
    std::optional<records::MaybeError> intoSpecialFile(const std::filesystem::path& path);

    std::filesystem::path base_;
    instrument::Instrument instrument_;
    std::size_t blockBytes_;
    std::string header_;  // the first line added
    std::string text_;  // rows not yet written
    int fd_ = -1;       // the temporary file, once the rows outgrew the block
    std::filesystem::path temporary_;
    // The first failure with the temporary file: the operation and errno.
    const char* failedOp_ = nullptr;
    int failedErrno_ = 0;
};

}  // namespace outputs
