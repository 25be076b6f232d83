/*
 * Checks that one run at a time can hold a station folder, using real folders and a forked child
 * as the competing run. The lock lasts as long as the StationLock object, and the lock file
 * remains after its release. Further tests disturb the lock file itself: removed, replaced,
 * impossible to create, or occupied by a link.
 */
#include "file_safety/station_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "support/scratch_folder.h"
#include "support/tmpfs_mount.h"

namespace {

using file_safety::LockStationFolder;
using file_safety::StationLock;
using testsupport::ScratchFolder;

// Whether a separate process can take the folder's lock now.
bool otherProcessCanLock(const std::filesystem::path& folder) {
    // The child reports through its exit status, 0 for a lock obtained. It leaves by _exit so that
    // it neither runs the exit handlers nor flushes the buffers it inherited from the test
    // process.
    const pid_t child = ::fork();
    if (child == 0) _exit(std::holds_alternative<StationLock>(LockStationFolder(folder)) ? 0 : 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal counts as not having obtained the lock.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(StationLock, OneHolderAtATimeAndTheLockFileStays) {
    ScratchFolder base;
    {
        // The inner block bounds the life of this object; its end releases the lock, which lets
        // the other process in afterwards.
        auto held = LockStationFolder(base.path());
        ASSERT_TRUE(std::holds_alternative<StationLock>(held));
        EXPECT_FALSE(otherProcessCanLock(base.path()));
        // A second attempt within the same process is refused as well, not just one from another
        // process.
        const auto second = LockStationFolder(base.path());
        ASSERT_TRUE(std::holds_alternative<records::Error>(second));
        // rfind from position 0 yields 0 exactly when the text starts with this phrase; what
        // follows the folder name is left open.
        EXPECT_EQ(std::get<records::Error>(second).text.rfind("Another quillon run is active in " +
                                                                    base.path().string(), 0),
                  0u)
            << std::get<records::Error>(second).text;
    }
    EXPECT_TRUE(otherProcessCanLock(base.path()));
    EXPECT_TRUE(std::filesystem::is_regular_file(base.path() / file_safety::kStationLockName));
}

// Removing or replacing the lock file while a run holds it does not let a
// second run in: the folder's own lock is still held.
TEST(StationLock, ARemovedOrReplacedLockFileLetsNoSecondRunIn) {
    // Each round takes a fresh folder: first the lock file is just removed, then an empty one is
    // put in its place.
    for (const bool replace : {false, true}) {
        ScratchFolder base;
        auto held = LockStationFolder(base.path());
        ASSERT_TRUE(std::holds_alternative<StationLock>(held));
        std::filesystem::remove(base.path() / file_safety::kStationLockName);
        if (replace) base.Write(file_safety::kStationLockName, "");
        EXPECT_FALSE(otherProcessCanLock(base.path())) << replace;
    }
}

// A read-only folder without a lock file gives the file system's reason.
TEST(StationLock, AReadOnlyFolderSaysSo) {
    ScratchFolder base;
    testsupport::TmpfsMount readOnly(base.path() / "station", "16k", true);
    // Where the file system cannot be mounted, the test is skipped, not failed.
    if (!readOnly.Mounted()) GTEST_SKIP() << readOnly.Reason();
    const auto lock = LockStationFolder(base.path() / "station");
    ASSERT_TRUE(std::holds_alternative<records::Error>(lock));
    EXPECT_EQ(std::get<records::Error>(lock).text,
              "open " + (base.path() / "station" / file_safety::kStationLockName).string() + ": Read-only file system");
}

TEST(StationLock, ALinkAtTheLockNameIsRefusedNotFollowed) {
    ScratchFolder base;
    base.Write("victim", "keep me");
    std::filesystem::create_symlink(base.path() / "victim", base.path() / file_safety::kStationLockName);
    const auto lock = LockStationFolder(base.path());
    ASSERT_TRUE(std::holds_alternative<records::Error>(lock));
    EXPECT_NE(std::get<records::Error>(lock).text.find(".quillon.lock"), std::string::npos);
    // Unchanged contents show that nothing was truncated or written through the link.
    EXPECT_EQ(base.Read("victim"), "keep me");
}

}  // namespace
