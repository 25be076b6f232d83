/*
 * Returns the version text of the build as a non-owning view.
 */
#include "records/version.h"

#include "version_text.h"

namespace records {

std::string_view VersionText() { return QUILLON_VERSION_TEXT; }

}  // namespace records
