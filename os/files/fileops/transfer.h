// The precondition shared by every copy and move of the layer (single files and trees).
#pragma once

#include <cstdint>

namespace osl::files {

// Whether a copy or move from source to target may go ahead: OS_RC_TARGET_EXISTS when
// target exists as a file or a directory, else OS_RC_SUCCESS when source exists as either,
// else OS_RC_SOURCE_MISSING. A null name counts as one that does not exist.
int32_t check_transfer_paths(const char *source, const char *target) noexcept;

} // namespace osl::files
