// Directory, file and module names: the working directory, the parts of a path, and the
// layer module's name and directory.
#include "os/files/fileops/names.h"

#include "os/core/win32.h"
#include "os/dirs/paths/os_paths.h"
#include "os/dirs/paths/pathwalk.h"
#include "os/env/sys/os_sys.h"
#include "os/files/fileops/os_fileops.h"
#include "os/str/mbcs.h"

#include <cstring>

namespace osl::files {

namespace {

constexpr size_t kModuleNameBytes = 128;
constexpr size_t kModuleNameMax = 124;  // the last bytes stay zero, so the name stays terminated

char g_module_name[kModuleNameBytes] = "yosifs32.dll";

// The file name of a loaded module; a module that is not loaded gives a null handle, and
// Windows then names the process's executable. False when the path is missing or cut.
bool module_path(const char *module, char (&path)[OS_PATH_SIZE]) noexcept
{
    const DWORD n = ::GetModuleFileNameA(module != nullptr ? ::GetModuleHandleA(module) : nullptr,
                                         path, OS_PATH_SIZE);
    if (n == 0 || n >= OS_PATH_SIZE) {
        path[0] = '\0';
        return false;
    }
    return true;
}

// Copies path into out and cuts it at its last separator; a separator right after a drive
// colon stays, so "C:\f" gives "C:\". The byte before a separator is always a whole
// character: ':' is no trail byte in any double-byte code page.
char *dir_name(const char *path, char *out, char separator, bool drive_rule) noexcept
{
    std::memmove(out, path, std::strlen(path) + 1);
    char *sep = osl::dirs::last_of(out, separator);
    if (sep == nullptr)
        return nullptr;
    if (drive_rule && sep != out && sep[-1] == ':')
        sep[1] = '\0';
    else
        sep[0] = '\0';
    return out;
}

char *file_name(const char *path, char separator) noexcept
{
    const char *sep = osl::dirs::last_of(path, separator);
    if (sep == nullptr)
        return const_cast<char *>(path);
    if (sep[1] == '\0')
        return nullptr;
    return const_cast<char *>(sep + 1);
}

char separator_of(int type) noexcept
{
    return os_is_sub_type(static_cast<unsigned>(type), OS_TYPE_UNIX) ? '/' : '\\';
}

} // namespace

void set_module_name(const char *name) noexcept
{
    if (name == nullptr)
        return;
    const size_t n = osl::str::fit_chars(name, kModuleNameMax);
    std::memcpy(g_module_name, name, n);
    std::memset(g_module_name + n, 0, kModuleNameBytes - n);
}

} // namespace osl::files

using namespace osl::files;

extern "C" uint32_t __cdecl os_get_working_dir(char *out) noexcept
{
    return out != nullptr ? ::GetCurrentDirectoryA(OS_PATH_SIZE, out) : 0;
}

extern "C" int __cdecl os_set_working_dir(const char *dir) noexcept
{
    if (!os_is_valid_dir_name(dir))
        return 0;
    // The caller learns whether the directory is now exactly dir: a relative dir, or one
    // with a trailing separator, changes the directory and still answers 0. The change is
    // kept then, as the caller asked for it.
    char now[OS_PATH_SIZE];
    ::SetCurrentDirectoryA(dir);
    const DWORD n = ::GetCurrentDirectoryA(OS_PATH_SIZE, now);
    return n != 0 && n < OS_PATH_SIZE && ::lstrcmpiA(now, dir) == 0 ? 1 : 0;
}

extern "C" char *__cdecl os_get_dir_name(const char *path, char *out) noexcept
{
    if (path == nullptr || out == nullptr)
        return nullptr;
    return dir_name(path, out, '\\', true);
}

extern "C" char *__cdecl os_get_dir_name_by_os(const char *path, char *out, int type) noexcept
{
    if (path == nullptr || out == nullptr)
        return nullptr;
    return dir_name(path, out, separator_of(type),
                    os_is_sub_type(static_cast<unsigned>(type), OS_TYPE_WINDOWS) != 0);
}

extern "C" char *__cdecl os_extract_file_name(const char *path) noexcept
{
    return path != nullptr ? file_name(path, '\\') : nullptr;
}

extern "C" char *__cdecl os_extract_file_name_by_os(const char *path, int type) noexcept
{
    return path != nullptr ? file_name(path, separator_of(type)) : nullptr;
}

extern "C" char *__cdecl os_get_module_dir_name(char *out) noexcept
{
    if (out == nullptr)
        return nullptr;
    if (g_module_name[0] == '\0')
        set_module_name(kDefaultModuleName);
    char path[OS_PATH_SIZE];
    if (!module_path(g_module_name, path)) {
        out[0] = '\0';
        return nullptr;
    }
    return os_get_dir_name(path, out);
}

extern "C" char *__cdecl os_get_module_file_name(char *out, int full) noexcept
{
    if (out == nullptr)
        return nullptr;
    // An empty name is not replaced here: it resolves to no module, hence the executable.
    char path[OS_PATH_SIZE];
    module_path(g_module_name, path);
    std::memcpy(out, path, std::strlen(path) + 1);
    return full != 0 ? out : os_extract_file_name(out);
}

extern "C" int __cdecl os_get_my_module_dir_name(const char *module_name, char *out, int out_len) noexcept
{
    if (out == nullptr || out_len <= 0)
        return -1;
    char path[OS_PATH_SIZE];
    if (!module_path(module_name, path) || std::strlen(path) >= static_cast<size_t>(out_len))
        return -1;
    return os_get_dir_name(path, out) != nullptr ? 0 : -1;
}
