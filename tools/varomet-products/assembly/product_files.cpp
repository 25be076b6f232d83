/*
 * Creates the temporary file beside a product, renames it into place once its identity is
 * confirmed, and clears leftovers of interrupted runs by name pattern.
 */
#include "assembly/product_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "file_safety/folder_search.h"

namespace assembly {

namespace {

// The products' temporary files: "<product>.<8 random characters>.tmp"
// (file_safety::TemporaryFile), and the ".part" names of earlier versions.
const char* const kTemporaryPatterns[] = {
    "*_VMET_SN*.nc.????????.tmp", "*_VMET_SN*.csv.????????.tmp", ".*_VMET_SN*.inputs.????????.tmp",
    "*_VMET_SN*.nc.part",         "*_VMET_SN*.csv.part",
};

}  // namespace

std::variant<file_safety::TemporaryFile, records::Error> TemporaryBeside(const std::filesystem::path& target) {
    return file_safety::TemporaryFile::Beside(target, 0644);
}

records::MaybeError Publish(file_safety::TemporaryFile& temp, const std::filesystem::path& target) {
    struct stat made {}, named {};
    // Device and inode together identify a file: the open descriptor gives the one written, lstat
    // the one now at the name. A link put there shows its own inode, so it does not match.
    if (::fstat(temp.fd(), &made) != 0 || ::lstat(temp.path().c_str(), &named) != 0 ||
        made.st_dev != named.st_dev || made.st_ino != named.st_ino)
        return records::Error{"write " + target.string() + ": its temporary file " + temp.path().string() +
                              " was removed or replaced while it was written"};
    return temp.RenameOver(file_safety::Durability::Renamed);
}

// Needs the folder's lock because a running program's temporary files match the same patterns.
std::size_t RemoveStaleTemporaryFiles(const std::filesystem::path& outputFolder) {
    std::size_t removed = 0;
    for (const char* pattern : kTemporaryPatterns) {
        auto names = file_safety::FindFiles(outputFolder, pattern);
        // A pattern whose search fails is skipped, and a file that cannot be unlinked is not
        // counted.
        if (auto* found = std::get_if<std::vector<std::string>>(&names))
            for (const auto& n : *found) removed += ::unlink((outputFolder / n).c_str()) == 0;
    }
    return removed;
}

}  // namespace assembly
