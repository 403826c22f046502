// One walk over a directory's entries for the tree operations and the archive writer.
#pragma once

#include "os/core/win32.h"
#include "os/dirs/os_dirs.h"
#include "os/dirs/pathwalk.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace osl::dirs {

struct DirCloser {
    void operator()(os_dir *d) const noexcept { os_closedir(d); }
};
using DirHandle = std::unique_ptr<os_dir, DirCloser>;

// The child path of dir: dir, a backslash and name. With join_once, no backslash is added
// when dir already ends with one (a root such as "C:\").
inline std::string child_path(const std::string &dir, const char *name, bool join_once)
{
    std::string child{dir};
    if (!join_once || !ends_with(dir.c_str(), '\\'))
        child += '\\';
    child += name;
    return child;
}

// os_make_path(dir) for a directory whose parent was just made or seen: one creation and
// one check when that settles it, the whole way (validation, every prefix, polling)
// otherwise, so the answer is os_make_path's. The full validation costs milliseconds
// under Wine, where it asks the mount manager about the drive.
inline int32_t make_child_dir(const char *dir) noexcept
{
    if ((::CreateDirectoryA(dir, nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS)
        && os_is_dir_mode(dir, 2) == 1)
        return OS_RC_SUCCESS;
    return os_make_path(dir);
}

// Calls fn(child, name, status) for every entry of dir but "." and "..", in the system's
// order; status is null when the entry's status cannot be read. Stops at the first result of fn other
// than OS_RC_SUCCESS and returns it; os_opendir's code when dir cannot be opened.
// Throws std::bad_alloc.
template <typename Fn>
int32_t for_each_child(const std::string &dir, bool join_once, Fn &&fn)
{
    int error = 0;
    DirHandle d{os_opendir(dir.c_str(), &error)};
    if (!d)
        return error;
    for (const char *name = os_readdir(d.get()); name != nullptr; name = os_readdir(d.get())) {
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        const std::string child = child_path(dir, name, join_once);
        struct _stat32 st;
        const int32_t rc = fn(child, name, os_stat(child.c_str(), &st) == 0 ? &st : nullptr);
        if (rc != OS_RC_SUCCESS)
            return rc;
    }
    return OS_RC_SUCCESS;
}

} // namespace osl::dirs
