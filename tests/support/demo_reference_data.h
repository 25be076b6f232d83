// The demonstration atmParam.data, built once per test process with the
// project's own table builder (ATMPARAM_BUILD_PROGRAM names the built tool).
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
        const std::string cmd = std::string("'") + ATMPARAM_BUILD_PROGRAM + "' '" + file.string() + "' >/dev/null";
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
