// Roots, links, device names and settled spellings, for the tree operations.
#include "os/dirs/paths/roots.h"

#include "os/core/win32.h"
#include "os/dirs/paths/os_paths.h"
#include "os/str/mbcs.h"

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace osl::dirs {

namespace {

bool is_separator(char c) noexcept
{
    return c == '\\' || c == '/';
}

bool iequal_ascii(const std::string &a, const char *b) noexcept
{
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        const char x = (a[i] >= 'a' && a[i] <= 'z') ? static_cast<char>(a[i] - 'a' + 'A') : a[i];
        if (x != b[i])
            return false;
    }
    return i == a.size() && b[i] == '\0';
}

bool is_drive(const std::string &c) noexcept
{
    const char l = static_cast<char>(c.empty() ? 0 : c[0] | 0x20);
    return c.size() == 2 && l >= 'a' && l <= 'z' && c[1] == ':';
}

// The components of s between separators, walked by characters so that a trail byte equal
// to '\' never splits one.
std::vector<std::string> components(const char *s)
{
    std::vector<std::string> out;
    std::string current;
    for (const char *p = s; *p != '\0';) {
        const std::size_t n = osl::str::char_len(p);
        if (n == 1 && is_separator(*p)) {
            if (!current.empty())
                out.push_back(current);
            current.clear();
        } else {
            current.append(p, n);
        }
        p += n;
    }
    if (!current.empty())
        out.push_back(current);
    return out;
}

// How deep below its root a list of components reaches: "." and the names Windows trims to
// nothing ("...", ". ") add nothing, ".." takes one away. Counting them this way can only
// make a path look shallower than the system would make it, never deeper.
int depth_of(const std::vector<std::string> &parts, std::size_t from)
{
    int depth = 0;
    for (std::size_t i = from; i < parts.size(); ++i) {
        const std::string &c = parts[i];
        if (c == "..") {
            depth = depth > 0 ? depth - 1 : 0;
            continue;
        }
        if (c.find_first_not_of(". ") == std::string::npos)
            continue;
        ++depth;
    }
    return depth;
}

// What follows a device-namespace prefix ("\\?\", "\\.\", "\??\") from parts[at] on.
bool root_in_namespace(const std::vector<std::string> &parts, std::size_t at)
{
    if (parts.size() <= at)
        return true;
    if (is_drive(parts[at]))
        return depth_of(parts, at + 1) == 0;
    if (iequal_ascii(parts[at], "UNC") || iequal_ascii(parts[at], "GLOBALROOT"))
        return depth_of(parts, at + 1) <= 2;    // server and share; Device and its name
    return depth_of(parts, at + 1) == 0;        // Volume{...}, a device
}

bool root_as_written(const char *path)
{
    const std::vector<std::string> parts = components(path);
    const bool one_sep = is_separator(path[0]);
    const bool two_seps = one_sep && is_separator(path[1]);
    if (two_seps && !parts.empty() && (parts[0] == "?" || parts[0] == "."))
        return root_in_namespace(parts, 1);
    if (one_sep && !two_seps && !parts.empty() && parts[0] == "??")
        return root_in_namespace(parts, 1);
    if (two_seps)
        return depth_of(parts, 0) <= 2;         // server and share
    if (one_sep)
        return depth_of(parts, 0) == 0;         // the current drive's root
    if (!parts.empty() && is_drive(parts[0].substr(0, 2))) {
        // "C:", "C:.", "C:..": a drive name by the path rule, too short to be a tree. A
        // drive-relative name with a component ("C:x") is judged once resolved.
        std::vector<std::string> rest = parts;
        rest[0].erase(0, 2);
        return depth_of(rest, 0) == 0;
    }
    return false;
}

} // namespace

std::string resolved_path(const char *path)
{
    char full[OS_PATH_SIZE];
    const DWORD n = ::GetFullPathNameA(path, sizeof full, full, nullptr);
    return n != 0 && n < sizeof full ? std::string{full} : std::string{};
}

bool names_root(const char *path)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    if (root_as_written(path))
        return true;
    const std::string full = resolved_path(path);
    return full.empty() || root_as_written(full.c_str());
}

bool is_device_component(const wchar_t *c, std::size_t n) noexcept
{
    std::size_t base = 0;
    while (base < n && c[base] != L'.')
        ++base;
    while (base > 0 && c[base - 1] == L' ')
        --base;
    wchar_t up[8] = {};
    if (base == 0 || base > 7)
        return false;
    for (std::size_t i = 0; i < base; ++i)
        up[i] = (c[i] >= L'a' && c[i] <= L'z') ? static_cast<wchar_t>(c[i] - L'a' + L'A') : c[i];
    static const wchar_t *const kNames[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t *k : kNames)
        if (std::wcscmp(up, k) == 0)
            return true;
    // The superscript digits one to three name the same ports to the system.
    const wchar_t digit = up[3];
    return base == 4 && (std::wcsncmp(up, L"COM", 3) == 0 || std::wcsncmp(up, L"LPT", 3) == 0)
           && ((digit >= L'1' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2'
               || digit == L'\u00B3');
}

std::wstring file_api_wide(const char *text)
{
    // The code page the narrow file calls convert names with, whatever character state the
    // layer was given.
    const UINT cp = ::AreFileApisANSI() ? CP_ACP : CP_OEMCP;
    const int chars = ::MultiByteToWideChar(cp, 0, text, -1, nullptr, 0);
    if (chars <= 1)
        return {};
    std::wstring wide(static_cast<std::size_t>(chars), L'\0');
    ::MultiByteToWideChar(cp, 0, text, -1, &wide[0], chars);
    wide.resize(static_cast<std::size_t>(chars - 1));
    return wide;
}

bool has_device_component(const char *path)
{
    const std::wstring wide = file_api_wide(path);
    std::size_t start = 0;
    while (start < wide.size()) {
        std::size_t end = wide.find_first_of(L"\\/", start);
        if (end == std::wstring::npos)
            end = wide.size();
        // A drive's colon is no part of a device name ("C:"), a stream's would be.
        if (end > start && is_device_component(wide.c_str() + start, end - start))
            return true;
        start = end + 1;
    }
    return false;
}

std::string settled_path(const char *path)
{
    bool unsettled = false;
    for (const std::string &c : components(path)) {
        const char last = c.back();
        if (c == "." || c == ".." || last == '.' || last == ' ')
            unsettled = true;
    }
    // A root stays as written: resolved, a drive name would become the drive's working
    // directory, which nobody named.
    if (!unsettled || root_as_written(path))
        return path;
    return resolved_path(path);
}

} // namespace osl::dirs
