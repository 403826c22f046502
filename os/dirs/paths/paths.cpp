// Path names: DOS and Win32 name validation, absolute and UNC tests, full paths, splitting,
// and drives.
#include "os/core/errors.h"
#include "os/core/win32.h"
#include "os/dirs/paths/os_paths.h"
#include "os/dirs/paths/pathwalk.h"
#include "os/str/mbcs.h"
#include "os/str/os_str.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr size_t kDosNameMax = 12;       // 8 + dot + 3
constexpr size_t kDosBaseMax = 8;
constexpr size_t kDosExtMax = 3;
constexpr size_t kWin32NameMax = 256;

// The runtime's conventional sizes of the split parts, terminator included.
constexpr size_t kDriveBytes = 3;
constexpr size_t kPartBytes = 256;

using ComponentCheck = int(__cdecl *)(const char *);

// Checks every component between separators; runs of separators give no empty component,
// and a path of separators alone has no component and is not valid. Walks by characters
// and never touches the caller's tokenizer position.
int components_valid(const char *rest, ComponentCheck check) noexcept
{
    if (std::strlen(rest) >= OS_PATH_SIZE)
        return 0;
    char component[OS_PATH_SIZE];
    size_t n = 0;
    bool any = false;
    for (const char *p = rest;; ) {
        if (*p == '\\' || *p == '\0') {
            if (n > 0) {
                component[n] = '\0';
                if (!check(component))
                    return 0;
                any = true;
                n = 0;
            }
            if (*p == '\0')
                break;
            ++p;
            continue;
        }
        const size_t len = osl::str::mbs_len(p);
        std::memcpy(component + n, p, len);
        n += len;
        p += len;
    }
    return any ? 1 : 0;
}

bool has_drive_prefix(const char *path) noexcept
{
    return os_is_drive(static_cast<unsigned char>(path[0])) && path[1] == ':' && path[2] == '\\';
}

struct Part {
    const char *s = "";
    size_t len = 0;
};

// Copies a part into out (when wanted) and terminates it.
void put_part(char *out, const Part &part) noexcept
{
    if (out == nullptr)
        return;
    std::memcpy(out, part.s, part.len);
    out[part.len] = '\0';
}

} // namespace

extern "C" int __cdecl os_is_valid_dos_clean_dir(const char *name) noexcept
{
    if (name == nullptr)
        return 0;
    const size_t total = std::strlen(name);
    if (total == 0 || total > kDosNameMax)
        return 0;
    size_t n = 0;                           // bytes consumed
    bool dot = false;
    for (const char *p = name; *p != '\0';) {
        const size_t len = osl::str::mbs_len(p);
        if (len == 2) {                     // double-byte characters are allowed unchecked
            p += 2;
            n += 2;
            continue;
        }
        if (*p == '.') {
            if (dot || n > kDosBaseMax || std::strlen(p + 1) > kDosExtMax)
                return 0;
            if (p[1] == '\0')               // "ABC." has an empty extension
                return 0;
            dot = true;
        } else if (!os_is_dos_char(static_cast<unsigned char>(*p))) {
            return 0;
        }
        ++p;
        ++n;
    }
    return dot || n <= kDosBaseMax ? 1 : 0;
}

extern "C" int __cdecl os_is_valid_win32_clean_dir(const char *name) noexcept
{
    if (name == nullptr)
        return 0;
    const size_t total = std::strlen(name);
    if (total == 0 || total > kWin32NameMax)
        return 0;
    for (const char *p = name; *p != '\0';) {
        const size_t len = osl::str::mbs_len(p);
        if (len == 1 && !os_is_win32_char(static_cast<unsigned char>(*p)))
            return 0;
        p += len;
    }
    return 1;
}

extern "C" int __cdecl os_is_valid_dos_dir_name(const char *path) noexcept
{
    if (path == nullptr || path[0] == '\0')
        return 0;
    const char *rest = path;
    if (std::strlen(path) > 2 && has_drive_prefix(path))
        rest += 3;
    return components_valid(rest, &os_is_valid_dos_clean_dir);
}

extern "C" int __cdecl os_is_valid_win32_dir_name(const char *path) noexcept
{
    if (path == nullptr || path[0] == '\0')
        return 0;
    const char *rest = path;
    if (std::strlen(path) > 2) {
        if (has_drive_prefix(path))
            rest += 3;
        else if (path[0] == '\\' && path[1] == '\\')
            rest += 2;
    }
    return components_valid(rest, &os_is_valid_win32_clean_dir);
}

extern "C" int __cdecl os_is_valid_unix_dir_name(const char *) noexcept
{
    return 1;
}

extern "C" int __cdecl os_is_valid_dir_name(const char *path) noexcept
{
    return os_is_valid_win32_dir_name(path);
}

extern "C" int __cdecl os_is_absolute_path_name(const char *path) noexcept
{
    if (path == nullptr)
        return 0;
    const size_t len = std::strlen(path);
    if (len < 2)
        return 0;
    if (path[0] == '\\' && path[1] == '\\')
        return 1;
    return os_is_char_alpha(path, static_cast<int>(len)) && path[1] == ':' ? 1 : 0;
}

extern "C" int __cdecl os_is_unc_path(const char *path) noexcept
{
    return path != nullptr && path[0] == '\\' && path[1] == '\\' ? 1 : 0;
}

extern "C" char *__cdecl os_full_path(char *abs_path, const char *rel_path, int max_len) noexcept
{
    // A null buffer would make the runtime allocate one that the caller cannot know to free.
    if (abs_path == nullptr || max_len <= 0)
        return nullptr;
    return ::_fullpath(abs_path, rel_path, static_cast<size_t>(max_len));
}

extern "C" int32_t __cdecl os_split_path(const char *path, char *drive, char *dir, char *fname, char *ext) noexcept
{
    for (char *out : {drive, dir, fname, ext})
        if (out != nullptr)
            out[0] = '\0';
    if (path == nullptr)
        return OS_RC_NULL_ARG;

    return osl::or_on_no_memory(OS_RC_NO_MEMORY, [&] {
        // The single-byte split is the runtime's (which also knows '/'); the double-byte
        // split finds the separator and the dot by characters, with os_reverse_find's search.
        Part parts[4];                      // drive, directory, file name, extension
        std::string split[4];
        if (!osl::str::dbcs_on()) {
            // The bounded form with buffers as long as the path: the plain one writes past
            // a buffer on Windows and gives nothing on Wine once a part exceeds 255 bytes.
            const size_t size = std::strlen(path) + 1;
            for (std::string &s : split)
                s.assign(size, '\0');
            ::_splitpath_s(path, &split[0][0], size, &split[1][0], size, &split[2][0], size,
                           &split[3][0], size);
            for (int i = 0; i < 4; ++i)
                parts[i] = Part{split[i].c_str(), std::strlen(split[i].c_str())};
        } else {
            const char *rest = path;
            size_t len = 0;
            if (rest[0] != '\0' && !osl::str::is_locale_lead(static_cast<unsigned char>(rest[0])) && rest[1] == ':')
                len = 2;
            parts[0] = Part{rest, len};
            rest += len;
            const char *sep = osl::dirs::last_of(rest, '\\');
            len = sep != nullptr ? static_cast<size_t>(sep - rest) + 1 : 0;
            parts[1] = Part{rest, len};
            rest += len;
            const char *dot = osl::dirs::last_of(rest, '.');
            len = dot != nullptr ? static_cast<size_t>(dot - rest) : std::strlen(rest);
            parts[2] = Part{rest, len};
            parts[3] = Part{rest + len, std::strlen(rest + len)};
        }

        // The parts go to buffers of the runtime's conventional sizes: a part that does not
        // fit is refused rather than written past the caller's buffer.
        char *const outs[4] = {drive, dir, fname, ext};
        const size_t capacity[4] = {kDriveBytes, kPartBytes, kPartBytes, kPartBytes};
        for (int i = 0; i < 4; ++i)
            if (outs[i] != nullptr && parts[i].len >= capacity[i])
                return OS_RC_BUFFER_TOO_SMALL;
        for (int i = 0; i < 4; ++i)
            put_part(outs[i], parts[i]);
        return OS_RC_SUCCESS;
    });
}

extern "C" int __cdecl os_get_drive_type(const char *path) noexcept
{
    if (path == nullptr)
        return DRIVE_UNKNOWN;
    const char root[] = {path[0], ':', '\\', '\0'};
    return static_cast<int>(::GetDriveTypeA(root));
}

extern "C" int __cdecl os_is_network_path(const char *path) noexcept
{
    return os_get_drive_type(path) == DRIVE_REMOTE ? 1 : 0;
}

extern "C" int __cdecl os_is_drive(int letter) noexcept
{
    char c = static_cast<char>(letter & 0xFF);
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z')
        return 0;
    const char root[] = {c, ':', '\\', '\0'};
    switch (::GetDriveTypeA(root)) {
    case DRIVE_REMOVABLE:
    case DRIVE_FIXED:
    case DRIVE_REMOTE:
        return 1;
    default:                                // CD-ROM, RAM disk, no root, unknown
        return 0;
    }
}
