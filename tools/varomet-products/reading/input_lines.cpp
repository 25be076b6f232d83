/*
 * Delivers a text file as lines while holding one block and the current line in memory. Open
 * refuses a file already too large; Next assembles lines across block borders and calls fill when
 * the block is used up. A failure is kept in error_ and ends the reading for good.
 */
#include "reading/input_lines.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdint>
#include <cstdio>

#include <fmt/format.h>

namespace reading {

std::variant<InputLines, records::Error> InputLines::Open(const std::filesystem::path& path, std::size_t maxBytes,
                                                          std::size_t maxLine) {
    auto opened = file_safety::OpenRegularFile(path);
    if (auto* e = std::get_if<records::Error>(&opened)) return *e;
    InputLines lines(std::move(std::get<file_safety::FilePtr>(opened)), path.string(), maxBytes, maxLine);
    struct stat info {};
    if (::fstat(::fileno(lines.file_.get()), &info) != 0) return records::OsError("read", path, errno);
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) return lines.tooLarge();
    return lines;
}

records::Error InputLines::tooLarge() const {
    return records::Error{fmt::format(
        "read {}: the file holds more than {} bytes, more than a file of quillon's outputs can hold", name_,
        maxBytes_)};
}

// With a cap of 100 bytes the first call asks for 101: getting 101 is an error, while after
// exactly 100 the next call asks for 1 more and finds the end. The inner min keeps the unsigned
// subtraction from wrapping.
bool InputLines::fill() {
    if (!block_) block_ = std::make_unique_for_overwrite<char[]>(kBlockBytes);
    // One byte beyond the cap is asked for, so that a longer file is told.
    const std::size_t want = std::min(kBlockBytes, maxBytes_ + 1 - std::min(read_, maxBytes_ + 1));
    const std::size_t got = want == 0 ? 0 : std::fread(block_.get(), 1, want, file_.get());
    size_ = got;
    at_ = 0;
    if (got == 0 && std::ferror(file_.get())) {
        error_ = records::OsError("read", name_, errno);
        return false;
    }
    read_ += got;
    if (read_ > maxBytes_) {
        error_ = tooLarge();
        return false;
    }
    return got > 0;
}

// The flag any tells a last line without a newline from the end of the file: "a\nb" and "a\nb\n"
// both give two lines. After false, line may hold part of a failed line and must not be used.
bool InputLines::Next(std::string& line) {
    if (error_ || !file_) return false;
    line.clear();
    bool any = false;
    for (;;) {
        if (at_ == size_) {
            if (!fill()) {
                if (error_) return false;
                file_.reset();
                if (!any) return false;
                break;
            }
        }
        any = true;
        const char* begin = block_.get() + at_;
        const std::size_t left = size_ - at_;
        const auto* newline = static_cast<const char*>(std::memchr(begin, '\n', left));
        const std::size_t take = newline ? static_cast<std::size_t>(newline - begin) : left;
        // Tested before appending, so line stays within maxLine_. A CR still counts here, since it
        // is removed later.
        if (line.size() + take > maxLine_) {
            error_ = records::Error{
                fmt::format("{}: line {}: longer than {} characters", name_, lineNumber_ + 1, maxLine_)};
            return false;
        }
        line.append(begin, take);
        at_ += take;
        if (newline) {
            ++at_;
            break;
        }
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++lineNumber_;
    return true;
}

std::string Quote(std::string_view text) {
    constexpr std::size_t kShown = 40;
    if (text.size() <= kShown) return std::string(text);
    return std::string(text.substr(0, kShown)) + "...";
}

// The views point into the text behind line, which must outlive them unchanged. Empty fields are
// kept: "a,,b" gives three, "a," two and an empty line one.
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (std::size_t comma; (comma = line.find(',', start)) != std::string_view::npos; start = comma + 1)
        fields.push_back(line.substr(start, comma - start));
    fields.push_back(line.substr(start));
    return fields;
}

}  // namespace reading
