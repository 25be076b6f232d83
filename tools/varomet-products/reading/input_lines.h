// Reading the text files of a station folder that the products did not write
// (daily summaries, spectrum files) line by line in bounded memory.
//
// The file is read in blocks of kBlockBytes (never byte by byte); it is
// opened without blocking and must be a regular file
// (file_safety::OpenRegularFile: a FIFO, a device such as a link to
// /dev/zero, a socket or a folder is refused in one line). At most maxBytes
// are read, however long the file is or grows while it is read, and a line
// longer than maxLine is an error naming it, so a wrong or hostile file
// costs neither the machine's memory nor the run's time.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "file_safety/input_file.h"
#include "records/error.h"

namespace reading {

class InputLines {
public:
    // Opens path; the failure names it.
    static std::variant<InputLines, records::Error> Open(const std::filesystem::path& path, std::size_t maxBytes,
                                                         std::size_t maxLine);

    // The next line without its LF or CR LF, true; false at the end of the
    // file or after a failure, which error() then holds.
    bool Next(std::string& line);
    const records::MaybeError& error() const { return error_; }
    std::size_t lineNumber() const { return lineNumber_; }  // of the last line returned, from 1

    static constexpr std::size_t kBlockBytes = 64u << 10;

private:
    InputLines(file_safety::FilePtr file, std::string name, std::size_t maxBytes, std::size_t maxLine)
        : file_(std::move(file)), name_(std::move(name)), maxBytes_(maxBytes), maxLine_(maxLine) {}
    records::Error tooLarge() const;
    // Reads the next block into block_ (at most up to maxBytes_ + 1 bytes in
    // all, so that a file beyond the cap is seen without reading it);
    // false at the end or on a failure.
    bool fill();

    file_safety::FilePtr file_;
    std::string name_;
    std::size_t maxBytes_, maxLine_;
    std::size_t read_ = 0;
    std::size_t lineNumber_ = 0;
    std::unique_ptr<char[]> block_;  // kBlockBytes, made on the first read (not zeroed)
    std::size_t size_ = 0;           // bytes of block_ read
    std::size_t at_ = 0;             // the next unread byte of block_
    records::MaybeError error_;
};

// An item of a bad line for a message: at most 40 characters of it, with
// "..." where it was cut, so a message never echoes a hostile line whole.
std::string Quote(std::string_view text);

// The comma-separated fields of a line (quillon's outputs quote nothing).
std::vector<std::string_view> SplitFields(std::string_view line);

}  // namespace reading
