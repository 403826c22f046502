// The temporary-directory search and the path comparison the tree operations share.
#pragma once

#include <cstddef>
#include <cstdint>

namespace osl::dirs {

// 1 when every component of dir equals the component of path at the same position,
// ignoring case (a path equal to dir is inside it); separators are '\' and '/', empty
// components do not count. 0 when dir has no components or path differs or runs out.
int path_inside(const char *path, const char *dir) noexcept;

// Removes trailing '\' and '/' characters in place ("C:\" becomes "C:").
void strip_trailing_separators(char *path) noexcept;

// The uncached search for the temporary directory into buffer (size bytes): the system's
// temporary path unless it lies in the Windows directory, the user's TEMP and TMP registry
// values, then a Temp folder under the runtime installation directory. OS_RC_SUCCESS, or
// OS_RC_MALFORMED / OS_RC_VALUE_TOO_LONG / OS_RC_CANNOT_CREATE_INSTALL_DIR.
int32_t find_temp_directory(char *buffer, std::size_t size) noexcept;

} // namespace osl::dirs
