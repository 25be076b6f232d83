// The demonstration atmParam.data, built once per test process with the
// project's own table builder, which the build puts beside the test programs.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace testsupport {

inline const std::filesystem::path& DemoReferenceData() {
    static const std::filesystem::path path = [] {
        const auto folder = std::filesystem::temp_directory_path() / ("quillon-atmparam-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        const auto file = folder / "atmParam.data";
        const auto tool = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "atmparam-build";
        const std::string cmd = "'" + tool.string() + "' '" + file.string() + "' >/dev/null";
        if (std::system(cmd.c_str()) != 0 || !std::filesystem::exists(file)) {
            throw std::runtime_error("atmparam-build failed");
        }
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                            ("quillon-atmparam-" + std::to_string(::getpid())),
                                        ec);
        });
        return file;
    }();
    return path;
}

}  // namespace testsupport
