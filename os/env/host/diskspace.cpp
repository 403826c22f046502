// Free disk space, and the long form of a module's directory.
#include "os/core/win32.h"
#include "os/dirs/paths/os_paths.h"
#include "os/env/host/os_host.h"
#include "os/files/fileops/os_fileops.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// Units of 1000 bytes as the 32-bit result. A disk with more than about 2 TB free would
// wrap to a negative count, even to the failure value -1: it saturates instead.
int kilobytes(unsigned long long bytes) noexcept
{
    const unsigned long long k = bytes / 1000;
    return k > static_cast<unsigned long long>(INT_MAX) ? INT_MAX : static_cast<int>(k);
}

} // namespace

extern "C" int __cdecl os_get_free_disk_space(const char *path) noexcept
{
    if (path == nullptr || std::strlen(path) < 2 || !os_is_absolute_path_name(path) || os_is_unc_path(path))
        return -1;
    // "C:\", or "C:" for a path of two bytes.
    char root[4] = {};
    std::memcpy(root, path, path[2] != '\0' ? 3 : 2);
    ULARGE_INTEGER available, total, total_free;
    if (!::GetDiskFreeSpaceExA(root, &available, &total, &total_free))
        return -1;
    return kilobytes(total_free.QuadPart);
}

extern "C" int __cdecl os_get_my_module_long_dir_name(const char *module_name, char *out) noexcept
{
    if (out == nullptr)
        return -1;
    char dir[OS_PATH_SIZE];
    if (os_get_my_module_dir_name(module_name, dir, sizeof dir) != 0)
        return -1;
    const DWORD len = ::GetLongPathNameA(dir, out, OS_PATH_SIZE);
    if (len == 0 || len >= OS_PATH_SIZE)
        std::snprintf(out, OS_PATH_SIZE, "%s", dir);
    return 0;
}
