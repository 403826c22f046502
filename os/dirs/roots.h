// What the tree operations must never remove or follow: roots, and links to elsewhere.
#pragma once

#include "os/core/win32.h"

namespace osl::dirs {

// True when path, as written or as the system resolves it, names the root of a drive
// ("C:\", "C:", "C:.", "\"), of a share ("\\server\share", "\\?\UNC\server\share"), of a
// volume or a device ("\\?\C:\", "\\.\C:", "\\?\Volume{...}\", "\\?\GLOBALROOT\Device\X"),
// in any mix of separators, "." and ".." components. A path the system cannot resolve
// counts as a root: the caller cannot know what it would remove. Throws std::bad_alloc.
bool names_root(const char *path);

// Whether an entry with these attributes and reparse tag (the find data's dwReserved0) is
// a link to elsewhere, removed as itself and never emptied: a junction or symbolic link is
// a name surrogate; other reparse points (cloud placeholders, deduplicated files) hold
// contents of their own.
constexpr bool is_link_entry(DWORD attributes, DWORD reparse_tag) noexcept
{
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(reparse_tag);
}

} // namespace osl::dirs
