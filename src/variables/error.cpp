#include "variables/error.h"

#include <cstring>

namespace variables {

Error OsError(std::string_view op, const std::filesystem::path& path, int errnum) {
    return Error{std::string(op) + " " + path.string() + ": " + std::strerror(errnum)};
}

}  // namespace variables
