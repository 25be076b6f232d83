#include "console/logger.h"

#include <cstdio>
#include <ctime>
#include <string>

namespace console {

namespace {

std::string_view shortFileName(std::string_view path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

void Logger::Println(std::string_view message, std::source_location where) const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &local);
    std::string line = "ERROR: ";
    line += stamp;
    line += ' ';
    line += shortFileName(where.file_name());
    line += ':';
    line += std::to_string(where.line());
    line += ": ";
    line += message;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

void PrintError(std::string_view text, std::source_location where) { Error.Println(text, where); }

}  // namespace console
