// File and directory status: existence, access modes and the runtime's status query, asked
// in wide characters.
#include "os/dirs/paths/status.h"

#include "os/core/errors.h"
#include "os/core/win32.h"
#include "os/dirs/paths/os_paths.h"
#include "os/dirs/paths/pathwalk.h"
#include "os/dirs/paths/roots.h"

#include <io.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

namespace {

// The runtime's status query, asked in wide characters. Wine's narrow _stat32 looks at the
// last byte for a trailing separator, so a name ending in a double-byte character with
// trail byte 0x5C would not be found; the wide query sees characters on every runtime.
template <typename Stat>
int wide_stat(const char *path, Stat *st, int (*query)(const wchar_t *, Stat *)) noexcept
{
    // In the characters the narrow file calls see, so both name the same file.
    return osl::or_on_no_memory(-1, [&] {
        const std::wstring wide = osl::dirs::file_api_wide(path);
        return wide.empty() ? -1 : query(wide.c_str(), st);
    });
}

int runtime_stat(const char *path, struct _stat32 *st) noexcept
{
    return wide_stat(path, st, &::_wstat32);
}

bool stat_mode_has(const char *path, unsigned bit) noexcept
{
    struct _stat32 st;
    return runtime_stat(path, &st) == 0 && (st.st_mode & bit) != 0;
}

// "\\server\share": two leading separators, a server name, one more separator and no other.
// Server and share names are walked by characters, so a trail byte never counts.
bool is_share_root(const char *path) noexcept
{
    if (!os_is_unc_path(path))
        return false;
    int separators = 0;
    for (const char *p = path + 2; *p != '\0'; p += osl::str::mbs_len(p))
        if (*p == '\\')
            ++separators;
    return separators == 1;
}

} // namespace

int osl::dirs::stat64_of(const char *path, struct _stat64 *st) noexcept
{
    return wide_stat(path, st, &::_wstat64);
}

std::string osl::dirs::stat_path(const char *path)
{
    std::string copy{path};
    if (osl::dirs::ends_with(copy.c_str(), '\\')
        && !(os_is_absolute_path_name(copy.c_str()) && copy.size() <= 3))
        copy.pop_back();
    if (!osl::dirs::ends_with(copy.c_str(), '\\') && os_is_absolute_path_name(copy.c_str())
        && (copy.size() == 2 || is_share_root(copy.c_str())))
        copy.push_back('\\');
    return copy;
}

extern "C" int __cdecl os_is_file_exist(const char *name) noexcept
{
    return name != nullptr && stat_mode_has(name, _S_IFREG) ? 1 : 0;
}

extern "C" int __cdecl os_is_file_mode(const char *name, int mode) noexcept
{
    if (!os_is_file_exist(name))
        return 0;
    return mode == 0 || ::_access(name, mode) == 0 ? 1 : 0;
}

extern "C" int __cdecl os_stat(const char *path, struct _stat32 *status) noexcept
{
    if (path == nullptr || path[0] == '\0' || status == nullptr)
        return -1;
    return osl::or_on_no_memory(-1, [&] {
        return runtime_stat(osl::dirs::stat_path(path).c_str(), status);
    });
}

extern "C" int __cdecl os_is_dir_exist(const char *path) noexcept
{
    struct _stat32 st;
    return path != nullptr && path[0] != '\0' && os_stat(path, &st) == 0
           && (st.st_mode & _S_IFDIR) != 0 ? 1 : 0;
}

extern "C" int __cdecl os_is_dir_mode(const char *path, int mode) noexcept
{
    if (!os_is_dir_exist(path))
        return 0;
    if (mode == 0)
        return 1;
    return osl::or_on_no_memory(0, [&] {
        // The runtime's access test refuses a trailing separator like its status query.
        std::string copy{path};
        if (copy.size() > 3 && osl::dirs::ends_with(copy.c_str(), '\\'))
            copy.pop_back();
        return ::_access(copy.c_str(), mode) == 0 ? 1 : 0;
    });
}
