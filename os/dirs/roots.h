// Which paths name a root: what the tree operations must never remove or rename away.
#pragma once

namespace osl::dirs {

// True when path, as written or as the system resolves it, names the root of a drive
// ("C:\", "C:", "C:.", "\"), of a share ("\\server\share", "\\?\UNC\server\share"), of a
// volume or a device ("\\?\C:\", "\\.\C:", "\\?\Volume{...}\", "\\?\GLOBALROOT\Device\X"),
// in any mix of separators, "." and ".." components. A path the system cannot resolve
// counts as a root: the caller cannot know what it would remove. Throws std::bad_alloc.
bool names_root(const char *path);

} // namespace osl::dirs
