// Free disk space, the long-path conversion, and the long form of a module's directory.
#include "os/env/longpath.h"

#include "os/dirs/os_dirs.h"
#include "os/env/os_env.h"
#include "os/files/os_files.h"

#include <shlobj.h>

#include <atomic>
#include <memory>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

using DiskFreeExFn = BOOL(WINAPI *)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);

// Looks up the extended free-space query by name once, on the first call. It is null where the
// system lacks it, and os_get_free_disk_space then answers -1.
DiskFreeExFn disk_free_ex() noexcept
{
    static const DiskFreeExFn fn = osl::kernel32_proc<DiskFreeExFn>("GetDiskFreeSpaceExA");
    return fn;
}

// Units of 1000 bytes as the 32-bit result. A disk with more than about 2 TB free would
// wrap to a negative count, even to the failure value -1: it saturates instead.
int kilobytes(unsigned long long bytes) noexcept
{
    const unsigned long long k = bytes / 1000;
    return k > static_cast<unsigned long long>(INT_MAX) ? INT_MAX : static_cast<int>(k);
}

// Declared ahead so that g_long_path can start out pointing at it.
DWORD WINAPI first_long_path_name(LPCSTR path, LPSTR out, DWORD size);

// Every long_path_name call goes through this pointer. The first call binds it to the system's
// function or to the emulation, so later calls skip the lookup.
std::atomic<osl::env::LongPathFn> g_long_path{&first_long_path_name};

// Runs once per process in practice; two threads racing here bind the same way.
DWORD WINAPI first_long_path_name(LPCSTR path, LPSTR out, DWORD size)
{
    const auto found = osl::kernel32_proc<osl::env::LongPathFn>("GetLongPathNameA");
    DWORD result = 0;
    g_long_path.store(osl::env::bind_long_path(found, path, out, size, &result));
    return result;
}

struct ShellFolderRelease {
    void operator()(IShellFolder *f) const noexcept { f->Release(); }
};
struct ItemListFree {
    void operator()(ITEMIDLIST *p) const noexcept { ::ILFree(p); }
};

} // namespace

// Lets the shell parse the full path and render it back from its item list, which spells out long
// names. Results follow the system call: the length without the terminator on success, the size
// needed with it when out is null or too small (len 20, size 20 gives 21), and 0 on failure.
DWORD WINAPI osl::env::emulated_long_path_name(LPCSTR path, LPSTR out, DWORD size)
{
    if (path == nullptr || ::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
        return 0;
    char full[MAX_PATH];
    const DWORD full_len = ::GetFullPathNameA(path, MAX_PATH, full, nullptr);
    // A result of MAX_PATH or more is the size GetFullPathNameA would need, so full holds nothing
    // usable.
    if (full_len == 0 || full_len >= MAX_PATH) {
        ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    wchar_t wide[MAX_PATH];
    if (::MultiByteToWideChar(CP_ACP, 0, full, -1, wide, MAX_PATH) == 0)
        return 0;
    IShellFolder *raw_desktop = nullptr;
    if (FAILED(::SHGetDesktopFolder(&raw_desktop)))
        return 0;
    std::unique_ptr<IShellFolder, ShellFolderRelease> desktop{raw_desktop};
    ITEMIDLIST *raw_items = nullptr;
    if (FAILED(desktop->ParseDisplayName(nullptr, nullptr, wide, nullptr, &raw_items, nullptr)))
        return 0;
    std::unique_ptr<ITEMIDLIST, ItemListFree> items{raw_items};
    char long_path[MAX_PATH];
    if (!::SHGetPathFromIDListA(items.get(), long_path))
        return 0;
    const DWORD len = static_cast<DWORD>(std::strlen(long_path));
    if (out == nullptr || len >= size)
        return len + 1;
    std::memcpy(out, long_path, len + 1);
    return len;
}

// A zero result with ERROR_CALL_NOT_IMPLEMENTED means found exists but does nothing. The emulation
// then answers this call and is the function kept for later ones.
osl::env::LongPathFn osl::env::bind_long_path(LongPathFn found, LPCSTR path, LPSTR out, DWORD size,
                                              DWORD *result) noexcept
{
    if (found != nullptr) {
        ::SetLastError(ERROR_SUCCESS);
        *result = found(path, out, size);
        if (*result != 0 || ::GetLastError() != ERROR_CALL_NOT_IMPLEMENTED)
            return found;
    }
    *result = emulated_long_path_name(path, out, size);
    return &emulated_long_path_name;
}

DWORD osl::env::long_path_name(const char *path, char *out, DWORD size) noexcept
{
    return g_long_path.load()(path, out, size);
}

extern "C" int __cdecl os_get_free_disk_space(const char *path) noexcept
{
    const unsigned os_type = os_get_current_os_type();
    if (path == nullptr || std::strlen(path) < 2 || !os_is_absolute_path_name(path) || os_is_unc_path(path))
        return -1;
    // "C:\", or "C:" for a path of two bytes.
    char root[4] = {};
    // "C:\dir" gives "C:\" and "C:" gives "C:".
    std::memcpy(root, path, path[2] != '\0' ? 3 : 2);
    if (os_type == OS_TYPE_WIN95) {
        DWORD sectors = 0, bytes = 0, free_clusters = 0, clusters = 0;
        if (!::GetDiskFreeSpaceA(root, &sectors, &bytes, &free_clusters, &clusters))
            return -1;
        // Sectors per cluster times bytes per sector times free clusters: 8 × 512 × 1,000,000
        // bytes gives 4,096,000.
        return kilobytes(static_cast<unsigned long long>(sectors) * bytes * free_clusters);
    }
    const DiskFreeExFn query = disk_free_ex();
    if (query == nullptr)
        return -1;
    ULARGE_INTEGER available, total, total_free;
    if (!query(root, &available, &total, &total_free))
        return -1;
    // Counts all free bytes, not only those the caller's quota leaves available.
    return kilobytes(total_free.QuadPart);
}

extern "C" int __cdecl os_get_my_module_long_dir_name(const char *module_name, char *out) noexcept
{
    if (out == nullptr)
        return -1;
    char dir[OS_PATH_SIZE];
    if (os_get_my_module_dir_name(module_name, dir, sizeof dir) != 0)
        return -1;
    const DWORD len = osl::env::long_path_name(dir, out, OS_PATH_SIZE);
    // Zero means no long form and a length of OS_PATH_SIZE or more means out was too small. Either
    // way out gets the directory as found, and the call still succeeds.
    if (len == 0 || len >= OS_PATH_SIZE)
        std::snprintf(out, OS_PATH_SIZE, "%s", dir);
    return 0;
}
