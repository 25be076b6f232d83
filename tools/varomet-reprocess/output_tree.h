// Writing below the output folder without following a link.
//
// OUTPUT is the user's folder, named on the command line; below it every
// folder is opened from its parent's descriptor with O_NOFOLLOW (openat),
// created there where missing (mkdirat), and files are moved in, removed
// and read through the descriptor of their folder. A link anywhere below
// OUTPUT (say "Processed Data/Direct" made a link to the station folder) is
// refused with its path, and nothing is written through it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "records/error.h"

namespace reprocess {

// An open folder descriptor, closed with it.
class Folder {
public:
    explicit Folder(int fd) : fd_(fd) {}
    Folder(Folder&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Folder& operator=(Folder&& other) noexcept;
    Folder(const Folder&) = delete;
    ~Folder();
    int fd() const { return fd_; }

private:
    int fd_;
};

class OutputTree {
public:
    static std::variant<OutputTree, records::Error> Open(const std::filesystem::path& root);

    const std::filesystem::path& root() const { return root_; }

    // The folder root/relative, each component opened without following a
    // link and made where missing (create) or absent (nullopt).
    std::variant<std::optional<Folder>, records::Error> OpenFolder(const std::filesystem::path& relative,
                                                                   bool create) const;

    // Renames the file from (outside the tree's links: a scratch station
    // below root) to root/relative, over any file of that name.
    records::MaybeError MoveIn(const std::filesystem::path& from, const std::filesystem::path& relative) const;

    // Removes root/relative where it is a file; absent is no failure.
    records::MaybeError Remove(const std::filesystem::path& relative) const;

    // The text of root/relative, a regular file of at most maxBytes, or
    // nullopt when it does not exist.
    std::variant<std::optional<std::string>, records::Error> Read(const std::filesystem::path& relative,
                                                                  std::uintmax_t maxBytes) const;

private:
    OutputTree(std::filesystem::path root, Folder folder) : root_(std::move(root)), folder_(std::move(folder)) {}
    std::filesystem::path root_;
    Folder folder_;
};

}  // namespace reprocess
