/*
 * Turns an errno value into the one-line error text its callers pass on.
 */
#include "records/error.h"

#include <cstring>

namespace records {

Error OsError(std::string_view op, const std::filesystem::path& path, int errnum) {
    return Error{std::string(op) + " " + path.string() + ": " + std::strerror(errnum)};
}

}  // namespace records
