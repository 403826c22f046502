// One walk over a directory's entries for the tree operations and the archive writer.
#pragma once

#include "os/core/win32.h"
#include "os/dirs/dirent.h"
#include "os/dirs/os_dirs.h"
#include "os/dirs/paths/pathwalk.h"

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

// Whether a failed status query means the entry is not there to be read (it vanished, or
// the system cannot open its name, as for a dangling link or a name ending in a dot),
// rather than that the query itself failed.
inline bool status_says_missing(DWORD error) noexcept
{
    return error == 0 || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
           || error == ERROR_INVALID_NAME || error == ERROR_BAD_PATHNAME;
}

// Calls fn(child, name, status) for every entry of dir but "." and "..", in the system's
// order; status is null when the entry is listed but not there to be read. Stops at the
// first result of fn other than OS_RC_SUCCESS and returns it; os_opendir's code when dir
// cannot be opened; the Windows error when a status query or the listing itself fails, so
// that a walk cut short never passes for a complete one. Throws std::bad_alloc.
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
        const struct _stat32 *status = &st;
        // A status refused before any system call leaves no error of its own: an older one
        // must not read as its reason.
        ::SetLastError(0);
        if (os_stat(child.c_str(), &st) != 0) {
            const DWORD why = ::GetLastError();
            if (!status_says_missing(why))
                return static_cast<int32_t>(why);
            status = nullptr;
        }
        const int32_t rc = fn(child, name, status);
        if (rc != OS_RC_SUCCESS)
            return rc;
    }
    if (const uint32_t failure = listing_failure(d.get()))
        return static_cast<int32_t>(failure);
    return OS_RC_SUCCESS;
}

} // namespace osl::dirs
