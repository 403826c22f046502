// Temporary and persistent directories: the product home, the cached search for the
// temporary directory, and the directory that outlives it.
#include "os/dirs/tmpdir.h"

#include "os/core/errors.h"
#include "os/core/format.h"
#include "os/core/handle.h"
#include "os/core/win32.h"
#include "os/dirs/os_dirs.h"
#include "os/dirs/paths/pathwalk.h"
#include "os/env/host/os_host.h"
#include "os/files/fileops/names.h"
#include "os/files/fileops/os_fileops.h"
#include "os/str/mbcs.h"
#include "os/str/os_str.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

namespace osl::dirs {

namespace {

constexpr std::size_t kPathBytes = OS_PATH_SIZE;

constexpr const char *kTraceLog = "C:\\Temp\\Tmp_Dir_LOG.log";
constexpr const char *kRuntimeKey = "SOFTWARE\\Orvandel\\Varnholt\\CurrentVersion";
constexpr const char *kRuntimeValue = "RuntimeEnvironment";
constexpr const char *kUserEnvKey = "ENVIRONMENT";
constexpr const char *kTempFolder = "\\Temp";
constexpr const char *kPersistName = ".persist_dir";

// The process-wide cache. Constant-initialised, so it is ready before any constructor runs.
struct TempDirCache {
    std::atomic<int> set;              // 1 once path holds the search's result, for good
    osl::SlimLock lock;                // serialises the uncached search
    char path[kPathBytes];             // the temporary directory, valid when set is 1
};
TempDirCache g_cache = {{0}, {}, {}};

// Appends one entry to the trace log, which exists only when someone created it to watch
// the search; the library never creates it.
void trace(const char *label, const char *path) noexcept
{
    if (!os_is_file_exist(kTraceLog))
        return;
    const __time32_t now = ::_time32(nullptr);
    const char *when = os_ctime32(&now);
    std::FILE *log = std::fopen(kTraceLog, "a+");
    if (log == nullptr)
        return;
    std::fprintf(log, "%sFunction is:%s\nPath is:%s\n\n", when != nullptr ? when : "",
                 label != nullptr ? label : "NULL", path != nullptr ? path : "NULL");
    std::fclose(log);
}

// The long form of in into out (size bytes); false when the conversion fails or the long
// form does not fit.
bool long_form(const char *in, char *out, DWORD size) noexcept
{
    const DWORD n = ::GetLongPathNameA(in, out, size);
    return n != 0 && n < size;
}

bool copy_fits(char *out, std::size_t size, const std::string &s) noexcept
{
    if (s.size() >= size)
        return false;
    std::memcpy(out, s.c_str(), s.size() + 1);
    return true;
}

// The system's temporary path, unless it lies inside the Windows directory (as some service
// accounts' paths do): programs must not leave their files there.
bool temp_path_candidate(char *buffer, std::size_t size) noexcept
{
    const DWORD n = ::GetTempPathA(static_cast<DWORD>(size), buffer);
    if (n == 0 || n >= size)
        return false;
    if (os_is_dir_mode(buffer, 2) != 1)
        return false;
    char windows[kPathBytes];
    const UINT got = ::GetWindowsDirectoryA(windows, kPathBytes);
    if (got == 0)
        return true;                    // no way to compare: take the system's word
    if (got >= kPathBytes)
        return false;                   // its long form would not fit either
    char windows_long[kPathBytes];
    char candidate_long[kPathBytes];
    if (!long_form(windows, windows_long, kPathBytes)
        || !long_form(buffer, candidate_long, kPathBytes) || std::strlen(candidate_long) >= size)
        return false;
    std::strcpy(buffer, candidate_long);
    return path_inside(buffer, windows_long) == 0;
}

bool user_env_candidate(const char *value, char *buffer, std::size_t size) noexcept
{
    return os_get_registry_value_by_key(HKEY_CURRENT_USER, kUserEnvKey, value, buffer,
                                        static_cast<int>(size)) == OS_RC_SUCCESS
           && os_is_dir_mode(buffer, 2) == 1;
}

int32_t runtime_candidate(char *buffer, std::size_t size) noexcept
{
    if (os_get_registry_value_by_key(HKEY_LOCAL_MACHINE, kRuntimeKey, kRuntimeValue, buffer,
                                     static_cast<int>(size)) != OS_RC_SUCCESS) {
        trace("<No Function>", "<No Path>");
        return OS_RC_MALFORMED;
    }
    strip_trailing_separators(buffer);
    if (std::strlen(buffer) + std::strlen(kTempFolder) >= size) {
        trace("VH Runtime Environment string is too long", "<No Path>");
        return OS_RC_VALUE_TOO_LONG;
    }
    std::strcat(buffer, kTempFolder);
    if (os_make_path(buffer) != OS_RC_SUCCESS || os_is_dir_mode(buffer, 2) != 1) {
        trace("Fail to create folder under installation folder of VH, or the folder is not accessable.",
              "<No Path>");
        return OS_RC_CANNOT_CREATE_INSTALL_DIR;
    }
    return OS_RC_SUCCESS;
}

int32_t win(char *buffer, const char *label) noexcept
{
    strip_trailing_separators(buffer);
    trace(label, buffer);
    return OS_RC_SUCCESS;
}

// The home followed by name, with one backslash between them; empty when it does not fit.
std::string below(const char *home, const char *name)
{
    std::string s{home};
    if (!ends_with(home, '\\'))
        s += '\\';
    s += name;
    return s.size() < kPathBytes ? s : std::string{};
}

// The product home when a product variable names one; "" otherwise. An empty variable
// reports its kind but gives no home, and then the ordinary search applies.
std::string product_home()
{
    char home[kPathBytes] = "";
    if (os_get_product(home) == 0)
        return {};
    return home;
}

} // namespace

int path_inside(const char *path, const char *dir) noexcept
{
    // Component i of s: start and length, walking characters so a trail byte equal to a
    // separator stays inside its component.
    struct Components {
        const char *p;
        const char *next(std::size_t *len) noexcept
        {
            while (*p == '\\' || *p == '/')
                ++p;
            if (*p == '\0')
                return nullptr;
            const char *start = p;
            while (*p != '\0' && *p != '\\' && *p != '/')
                p += osl::str::char_len(p);
            *len = static_cast<std::size_t>(p - start);
            return start;
        }
    };
    if (path == nullptr || dir == nullptr)
        return 0;
    return osl::or_on_no_memory(0, [&] {
        Components in{path};
        Components of{dir};
        bool any = false;
        std::size_t dlen = 0, plen = 0;
        for (const char *d = of.next(&dlen); d != nullptr; d = of.next(&dlen)) {
            const char *c = in.next(&plen);
            if (c == nullptr)
                return 0;
            if (os_stricmp(std::string(c, plen).c_str(), std::string(d, dlen).c_str()) != 0)
                return 0;
            any = true;
        }
        return any ? 1 : 0;
    });
}

void strip_trailing_separators(char *path) noexcept
{
    std::size_t n = std::strlen(path);
    while (n > 0 && (os_is_last_char(path, '\\') || os_is_last_char(path, '/')))
        path[--n] = '\0';
}

int32_t find_temp_directory(char *buffer, std::size_t size) noexcept
{
    if (temp_path_candidate(buffer, size))
        return win(buffer, "GetTempPath");
    if (user_env_candidate("TEMP", buffer, size))
        return win(buffer, "Read register HKEY_CURRENT_USER\\ENVIRONMENT\\TEMP");
    if (user_env_candidate("TMP", buffer, size))
        return win(buffer, "Read register HKEY_CURRENT_USER\\ENVIRONMENT\\TMP");
    const int32_t rc = runtime_candidate(buffer, size);
    if (rc != OS_RC_SUCCESS)
        return rc;
    return win(buffer, "Read register HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvandel\\Varnholt\\CurrentVersion\\RuntimeEnvironment");
}

} // namespace osl::dirs

using namespace osl::dirs;

extern "C" int __cdecl os_get_product(char *home) noexcept
{
    static const struct {
        const char *name;
        int kind;
    } kVariables[] = {{"QUENBY_HOME", 1}, {"QUENBY_AGENT_HOME", 2}};

    char value[kPathBytes];
    int kind = 0;
    for (const auto &v : kVariables) {
        // An empty variable reads as 0 characters with no error set; a missing one fails.
        ::SetLastError(ERROR_SUCCESS);
        const DWORD n = ::GetEnvironmentVariableA(v.name, value, kPathBytes);
        if (n == 0 && ::GetLastError() == ERROR_ENVVAR_NOT_FOUND)
            continue;
        if (n >= kPathBytes)
            return 0;                   // no home of ours is that long
        value[n] = '\0';
        kind = v.kind;
        break;
    }
    if (kind == 0)
        return 0;
    if (value[0] == '\0') {
        if (home != nullptr)
            home[0] = '\0';             // callers read it: never leave it undefined
        return kind;
    }

    char module_dir[kPathBytes] = "";
    if (os_get_my_module_long_dir_name(osl::files::kDefaultModuleName, module_dir) != 0)
        module_dir[0] = '\0';

    char unquoted[kPathBytes];
    const char *from = value[0] == '"' ? value + 1 : value;
    std::strcpy(unquoted, from);
    if (from != value && ends_with(unquoted, '"'))
        unquoted[std::strlen(unquoted) - 1] = '\0';
    char found[kPathBytes];
    if (!long_form(unquoted, found, kPathBytes))
        std::strcpy(found, value);

    if (os_strstri(module_dir, found) == nullptr)
        return 0;
    if (home != nullptr)
        std::strcpy(home, found);
    return kind;
}

extern "C" char *__cdecl os_get_tmp_dir(int, int, char *dir) noexcept
{
    if (dir == nullptr)
        return nullptr;
    // The product's own Temp folder wins over the cache: checked on every call.
    char home[kPathBytes] = "";
    char temp[kPathBytes];
    if (os_get_product(home) != 0 && home[0] != '\0'
        && osl::format_to(temp, "%s%sTemp", home, ends_with(home, '\\') ? "" : "\\")
        && os_is_dir_exist(temp)) {
        std::strcpy(dir, temp);
        return dir;
    }

    if (g_cache.set.load(std::memory_order_acquire) == 1) {
        std::strcpy(dir, g_cache.path);
        return dir;
    }
    const osl::ScopedLock<osl::SlimLock> hold(g_cache.lock);
    if (g_cache.set.load(std::memory_order_acquire) == 1) {
        std::strcpy(dir, g_cache.path);
        return dir;
    }
    char found[kPathBytes] = "";
    if (find_temp_directory(found, kPathBytes) != OS_RC_SUCCESS || found[0] == '\0')
        return nullptr;
    std::strcpy(g_cache.path, found);
    g_cache.set.store(1, std::memory_order_release);
    std::strcpy(dir, found);
    return dir;
}

extern "C" char *__cdecl os_create_persistent_dir(char *dir) noexcept
{
    if (dir == nullptr)
        return nullptr;
    return osl::or_on_no_memory<char *>(nullptr, [&]() -> char * {
        std::string candidate;
        const std::string home = product_home();
        if (!home.empty()) {
            candidate = below(home.c_str(), kPersistName);
        } else {
            char temp[kPathBytes];
            char parent[kPathBytes];
            if (os_get_tmp_dir(-1, 0, temp) == nullptr || temp[0] == '\0'
                || os_get_dir_name(temp, parent) == nullptr)
                return nullptr;
            candidate = below(parent, kPersistName);
        }
        if (candidate.empty() || os_make_path(candidate.c_str()) != OS_RC_SUCCESS)
            return nullptr;
        return copy_fits(dir, kPathBytes, candidate) ? dir : nullptr;
    });
}
