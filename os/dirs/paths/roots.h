// Paths the tree operations treat with care: roots they never remove, links they never
// follow, device names they never create, and spellings the system reads otherwise.
#pragma once

#include "os/core/win32.h"

#include <cstddef>
#include <string>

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

// Whether the component c (n characters, as the file calls will see it) is a reserved
// device name: the part before the first dot, trailing spaces dropped, is CON, PRN, AUX,
// NUL, CONIN$, CONOUT$, COM1..COM9 or LPT1..LPT9 in any case, the superscripts 1 to 3
// included.
bool is_device_component(const wchar_t *c, std::size_t n) noexcept;

// text in the characters the narrow file calls will see (they convert with the ANSI or
// the OEM code page, whichever the process set); empty for "" or an unconvertible text.
// Throws std::bad_alloc.
std::wstring file_api_wide(const char *text);

// Whether any component of path is a reserved device name. Throws std::bad_alloc.
bool has_device_component(const char *path);

// The absolute form of path with "." and ".." resolved, as the system's full-path call gives
// it; "" when it has none or it does not fit a path buffer. Throws std::bad_alloc.
std::string resolved_path(const char *path);

// path as the system will read it when its spelling holds a "." or ".." component or a
// component ending in a dot or a space (which the system drops from the last one only):
// the resolved absolute path. Otherwise, and for a root spelled as one ("C:.", "C:\\.."),
// path as given, so a relative name keeps its meaning and a drive name never becomes the
// drive's working directory. "" when it cannot be resolved. Throws std::bad_alloc.
std::string settled_path(const char *path);

} // namespace osl::dirs
