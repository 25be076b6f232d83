#include "outputs/summary_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>

#include "file_safety/input_file.h"
#include "file_safety/make_folders.h"
#include "file_safety/replace_file.h"
#include "outputs/summary_file.h"
#include "outputs/summary_merge.h"

namespace outputs {

namespace {

// Creates a new file of a name no other file has in folder, never following
// a link planted there; -1 with errno set when that fails.
int createTemporary(const std::filesystem::path& folder, std::int64_t sn, std::filesystem::path& name) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder / (".VMET_Data_SN" + std::to_string(sn) + "." + std::to_string(::getpid()) + "-" +
                         std::to_string(random()) + ".tmp");
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// The summary already at path when it is a regular file (not a link, a
// device or a FIFO): only then can it hold rows of the same day.
std::variant<std::optional<std::string>, records::Error> earlierSummary(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec))) return std::nullopt;
    auto text = file_safety::ReadRegularFile(path, kMaxEarlierSummaryBytes, "a daily summary that is merged");
    if (auto* error = std::get_if<records::Error>(&text)) return *error;
    return std::optional<std::string>(std::move(std::get<std::string>(text)));
}

// Everything written to fd so far, up to cap bytes.
std::variant<std::string, records::Error> readBack(int fd, const std::filesystem::path& path, std::size_t cap) {
    std::string text;
    std::array<char, 1 << 16> buffer;
    for (;;) {
        const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(text.size()));
        if (got < 0) return records::OsError("read", path, errno);
        if (got == 0) return text;
        if (text.size() + static_cast<std::size_t>(got) > cap) {
            return records::Error{"merge " + path.string() + ": the summary holds more than " + std::to_string(cap) +
                                    " bytes, more than a merged daily summary can hold"};
        }
        text.append(buffer.data(), static_cast<std::size_t>(got));
    }
}

}  // namespace

std::optional<records::MaybeError> SummaryStream::intoSpecialFile(const std::filesystem::path& path) {
    std::array<char, 1 << 16> buffer;
    off_t offset = 0;
    auto written = file_safety::WriteIntoSpecialFile(path, [&]() -> std::variant<std::string_view, records::Error> {
        const ssize_t got = ::pread(fd_, buffer.data(), buffer.size(), offset);
        if (got < 0) return records::OsError("read", temporary_, errno);
        offset += got;
        return std::string_view(buffer.data(), static_cast<std::size_t>(got));
    });
    if (auto* error = std::get_if<records::Error>(&written)) return records::MaybeError(*error);
    if (std::get<file_safety::SpecialFile>(written) == file_safety::SpecialFile::None) return std::nullopt;
    return records::MaybeError();
}

SummaryStream::SummaryStream(std::filesystem::path base, instrument::Instrument instrument, std::size_t blockBytes)
    : base_(std::move(base)), instrument_(std::move(instrument)), blockBytes_(blockBytes) {}

SummaryStream::~SummaryStream() {
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(temporary_.c_str());
    }
}

void SummaryStream::Add(const CsvRow& row) {
    if (header_.empty()) AppendCsvLine(header_, row);
    AppendCsvLine(text_, row);
    if (text_.size() >= blockBytes_) spill();
}

void SummaryStream::spill() {
    if (failedOp_ != nullptr) {
        text_.clear();  // the summary fails at Finish; nothing more to keep
        return;
    }
    if (fd_ < 0) {
        const auto folder = SummaryFilePath(base_, 0, 0, 0, instrument_).parent_path();
        // A folder that cannot be made fails the summary with its reason.
        std::error_code made;
        if (!std::filesystem::is_directory(folder, made)) std::filesystem::create_directories(folder, made);
        if (made) {
            failedOp_ = "create";
            failedErrno_ = made.value();
            text_.clear();
            return;
        }
        fd_ = createTemporary(folder, instrument_.serial, temporary_);
        if (fd_ < 0) {
            failedOp_ = "create";
            failedErrno_ = errno;
            text_.clear();
            return;
        }
    }
    if (!file_safety::WriteAll(fd_, text_)) {
        failedOp_ = "write";
        failedErrno_ = errno;
    }
    text_.clear();
}

std::variant<std::optional<std::string>, records::Error> SummaryStream::merged(const std::filesystem::path& path) {
    auto earlier = earlierSummary(path);
    if (auto* error = std::get_if<records::Error>(&earlier)) return *error;
    const auto& text = std::get<std::optional<std::string>>(earlier);
    // A summary of another layout (or none) is replaced, as before.
    if (!text || !text->starts_with(header_) || header_.empty()) return std::nullopt;
    if (fd_ < 0) return MergeEarlierSummary(*text, text_, path.string());
    auto latest = readBack(fd_, path, kMaxEarlierSummaryBytes);
    if (auto* error = std::get_if<records::Error>(&latest)) return *error;
    return MergeEarlierSummary(*text, std::get<std::string>(latest), path.string());
}

records::MaybeError SummaryStream::Finish(std::int64_t year, std::int64_t month, std::int64_t day) {
    const auto path = SummaryFilePath(base_, year, month, day, instrument_);
    if (fd_ >= 0 || failedOp_ != nullptr) spill();
    if (failedOp_ != nullptr) return records::OsError(failedOp_, path, failedErrno_);
    // Rows of the same day that an earlier raw file left in the summary stay.
    auto combined = merged(path);
    if (auto* error = std::get_if<records::Error>(&combined)) return *error;
    if (auto& text = std::get<std::optional<std::string>>(combined)) {
        if (auto error = file_safety::MakeFoldersFor(path)) return error;
        // The temporary file of a spilled summary goes with the destructor.
        return file_safety::ReplaceFile(path, *text, file_safety::Durability::Synced);
    }
    if (fd_ < 0) {
        // The whole table is in memory: written as storeSummaryData writes it.
        if (auto error = file_safety::MakeFoldersFor(path)) return error;
        return file_safety::ReplaceFile(path, text_, file_safety::Durability::Synced);
    }
    // A device, FIFO or socket at the summary's name is written into, as the
    // in-memory table is (ReplaceFile), never replaced by a regular file.
    if (auto direct = intoSpecialFile(path)) return *direct;
    const int fd = fd_;
    fd_ = -1;
    auto fail = [&](std::string_view op, int errnum) {
        ::unlink(temporary_.c_str());
        return records::OsError(op, path, errnum);
    };
    if (::fsync(fd) != 0) {
        const int errnum = errno;
        ::close(fd);
        return fail("write", errnum);
    }
    if (::close(fd) != 0) return fail("write", errno);
    if (std::rename(temporary_.c_str(), path.c_str()) != 0) return fail("rename", errno);
    return file_safety::SyncFolder(path.parent_path());
}

}  // namespace outputs
