/*
 * Checks how a change to a file is noticed and worded. IdentityOf records the state of a file
 * through an open descriptor, and ChangedSince later compares that record with whatever the path
 * then names, returning a reason or nothing.
 */
#include "file_safety/file_identity.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/scratch_folder.h"

namespace {

using testsupport::ScratchFolder;

// What a raw file can go through between its read and its archiving.
TEST(FileIdentity, ChangesSinceTheFileWasOpened) {
    // A null expected means no change may be reported. The sizes follow from the text: "row 1\nrow
    // 2\n" is 12 bytes, and appending "row 3\n" makes 18.
    struct Case { const char* what; void (*change)(const ScratchFolder&); const char* expected; };
    const Case cases[] = {
        {"nothing", [](const ScratchFolder&) {}, nullptr},
        {"appended", [](const ScratchFolder& b) { std::ofstream(b.path() / "raw.csv", std::ios::app) << "row 3\n"; },
         "it grew from 12 to 18 bytes"},
        {"truncated", [](const ScratchFolder& b) { std::filesystem::resize_file(b.path() / "raw.csv", 6); },
         "it shrank from 12 to 6 bytes"},
        {"rewritten in place, same size",
         [](const ScratchFolder& b) {
             // Past the file system clock's tick, so that the times can differ.
             std::this_thread::sleep_for(std::chrono::milliseconds(20));
             // in | out opens without truncating, so five bytes are overwritten and the size stays
             // 12.
             std::ofstream(b.path() / "raw.csv", std::ios::in | std::ios::out) << "ROW 1";
         },
         "it was modified"},
        {"replaced", [](const ScratchFolder& b) {
             // Written while raw.csv still exists, so the two files cannot share an inode number;
             // text and size are equal.
             b.Write("other.csv", "row 1\nrow 2\n");
             std::filesystem::rename(b.path() / "other.csv", b.path() / "raw.csv");
         },
         "another file took its name"},
        {"removed", [](const ScratchFolder& b) { std::filesystem::remove(b.path() / "raw.csv"); },
         "it can no longer be examined: No such file or directory"},
    };
    for (const auto& c : cases) {
        ScratchFolder base;
        const auto path = base.Write("raw.csv", "row 1\nrow 2\n");
        const int fd = ::open(path.c_str(), O_RDONLY);
        // The descriptor can be closed right away, since the recorded identity does not depend on
        // it.
        const auto seen = file_safety::IdentityOf(fd);
        ::close(fd);
        ASSERT_TRUE(seen);
        c.change(base);
        const auto changed = file_safety::ChangedSince(path, *seen);
        if (c.expected) {
            ASSERT_TRUE(changed) << c.what;
            EXPECT_EQ(*changed, c.expected) << c.what;
        } else {
            EXPECT_FALSE(changed) << c.what << ": " << changed.value_or("");
        }
    }
}

}  // namespace
