// A small tmpfs mounted on a folder for the life of the object, to give a
// test a full disk, a read-only folder or a second file system. Mounting
// needs root; elsewhere Mounted() is false and Reason() says why, for a
// GTEST_SKIP.
#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace testsupport {

class TmpfsMount {
public:
    TmpfsMount(const std::filesystem::path& folder, const std::string& size, bool readOnly = false) : folder_(folder) {
        std::filesystem::create_directories(folder);
        const std::string options = "size=" + size + ",mode=0755";
        if (::mount("tmpfs", folder.c_str(), "tmpfs", readOnly ? MS_RDONLY : 0, options.c_str()) == 0) {
            mounted_ = true;
        } else {
            reason_ = "cannot mount a tmpfs on " + folder.string() + " (" + std::strerror(errno) +
                      "); this case needs root";
        }
    }
    ~TmpfsMount() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Reason() const { return reason_; }

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    std::string reason_;
};

}  // namespace testsupport
