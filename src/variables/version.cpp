#include "variables/version.h"

#include "version_text.h"

namespace variables {

std::string_view VersionText() { return QUILLON_VERSION_TEXT; }

}  // namespace variables
