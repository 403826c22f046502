// Network paths: a path mirrored below a network root, and where a file is found.
#include "os/core/handle.h"
#include "os/dirs/paths/os_paths.h"
#include "os/dirs/paths/pathwalk.h"
#include "os/env/sys/os_sys.h"
#include "os/str/netpath/os_netpath.h"
#include "os/str/os_str.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

using CString = osl::MallocPtr<char>;   // released with os_vhnetpath_free_path

// Returns an empty pointer when malloc fails, and callers check for it. The size counts the
// terminator, so the copy ends in one.
CString copy_of(const char *s) noexcept
{
    const size_t size = std::strlen(s) + 1;
    CString copy{static_cast<char *>(std::malloc(size))};
    if (copy)
        std::memcpy(copy.get(), s, size);
    return copy;
}

bool is_separator(char c) noexcept
{
    return c == '\\' || c == '/';
}

bool ends_in_separator(const char *s) noexcept
{
    return osl::dirs::ends_with(s, '\\') || osl::dirs::ends_with(s, '/');
}

// The path as it is mirrored below a network root: "C:\d\f" gives "C\d\f", "\\srv\s\f"
// gives "\srv\s\f", anything else stays. A colon is never a trail byte, so the byte test
// finds a drive colon only.
int32_t mirrored(const char *path, int os_type, CString &out) noexcept
{
    const char *rest = path;
    size_t keep = 0;                        // bytes of path kept before rest
    // path[1] is read only when path[0] is not the terminator, so a one-byte path is never read
    // past its end. For "C:\d\f", keep 1 holds the letter "C" and rest skips the colon, which
    // gives "C\d\f".
    if (path[0] != '\0' && path[1] == ':') {
        keep = 1;
        rest = path + 2;
    } else if (path[0] == '\\' && path[1] == '\\') {
        // For "\\srv\s\f", the first backslash is dropped and nothing is kept, which gives
        // "\srv\s\f".
        rest = path + 1;
    }
    // The result is never longer than path (at most two bytes are dropped), so this size always
    // fits.
    CString local{static_cast<char *>(std::malloc(std::strlen(path) + 1))};
    if (!local)
        return OS_RC_NO_MEMORY;
    std::memcpy(local.get(), path, keep);
    // Copies rest together with its terminator, directly behind the kept bytes.
    std::memcpy(local.get() + keep, rest, std::strlen(rest) + 1);
    // Separators are converted in place, on the finished copy.
    os_change_slahses_according_to_os_type(local.get(), os_type);
    out = std::move(local);
    return OS_RC_SUCCESS;
}

} // namespace

// Clearing *path after the free makes a second call on the same pointer do nothing.
extern "C" void __cdecl os_vhnetpath_free_path(char **path) noexcept
{
    if (path != nullptr && *path != nullptr) {
        std::free(*path);
        *path = nullptr;
    }
}

extern "C" int __cdecl os_vhnetpath_is_path_on_net_dir(const char *path, const char *net_dir) noexcept
{
    if (path == nullptr || net_dir == nullptr || path[0] == '\0' || net_dir[0] == '\0')
        return 0;
    const int n = static_cast<int>(std::strlen(net_dir));
    // The running system's type decides whether case matters, not any os_type argument.
    const bool unix_names =
        os_is_sub_type(static_cast<unsigned>(os_get_current_os_type()), OS_TYPE_UNIX) != 0;
    // This is a byte prefix test over strlen(net_dir) bytes. Path "\\n\s\a" on net_dir "\\n\s"
    // gives 1.
    const int diff = unix_names ? os_strncmp(path, net_dir, n, 0) : os_strnicmp(path, net_dir, n, 0);
    return diff == 0 ? 1 : 0;
}

extern "C" int32_t __cdecl os_vhnetpath_translate_net_path_to_local_path(const char *path, char **local,
                                                                          int os_type) noexcept
{
    // *local is cleared right after this check, so every later failure leaves it null.
    if (local == nullptr)
        return OS_RC_INVALID_ARG;
    *local = nullptr;
    if (path == nullptr || path[0] == '\0')
        return OS_RC_INVALID_ARG;
    CString out;
    const int32_t rc = mirrored(path, os_type, out);
    if (rc == OS_RC_SUCCESS)
        *local = out.release();
    return rc;
}

extern "C" int32_t __cdecl os_vhnetpath_create_net_path(const char *path, const char *root, char **net_path,
                                                         int os_type) noexcept
{
    if (net_path == nullptr)
        return OS_RC_INVALID_ARG;
    *net_path = nullptr;
    if (path == nullptr || root == nullptr || path[0] == '\0' || root[0] == '\0')
        return OS_RC_INVALID_ARG;
    CString local;
    const int32_t rc = mirrored(path, os_type, local);
    if (rc != OS_RC_SUCCESS)
        return rc;

    // Leaves room for one added backslash and the terminator.
    const size_t size = std::strlen(local.get()) + std::strlen(root) + 3;
    CString joined{static_cast<char *>(std::malloc(size))};
    if (!joined)
        return OS_RC_NO_MEMORY;
    // One separator at the joint: drop the mirrored form's when both have one, add a
    // backslash when neither has.
    const bool root_has = ends_in_separator(root);
    // Root "\\n\r\" with "C:\d\f" gives "\\n\r\C\d\f". Root "\\n\r" with "\\srv\s\f" gives
    // "\\n\r\srv\s\f". Root "\\n\r" with "x" gives "\\n\r\x".
    const bool local_has = is_separator(local.get()[0]);
    if (root_has && local_has)
        std::snprintf(joined.get(), size, "%s%s", root, local.get() + 1);
    else if (root_has || local_has)
        std::snprintf(joined.get(), size, "%s%s", root, local.get());
    else
        std::snprintf(joined.get(), size, "%s%c%s", root, '\\', local.get());
    // The whole joined string is converted, so the root's separators change as well.
    os_change_slahses_according_to_os_type(joined.get(), os_type);
    *net_path = joined.release();
    return OS_RC_SUCCESS;
}

extern "C" int32_t __cdecl os_vhnetpath_get_file_remote_location(const char *path, const char *root,
                                                                  char **location) noexcept
{
    if (path == nullptr || root == nullptr || location == nullptr || path[0] == '\0' || root[0] == '\0')
        return OS_RC_INVALID_ARG;
    // Both candidate paths get the separators of the running system.
    const int os_type = os_get_current_os_type();
    char *net = nullptr;
    const int32_t rc = os_vhnetpath_create_net_path(path, root, &net, os_type);
    // net is owned before rc is tested, so it is freed on every return that does not hand it to
    // *location.
    CString net_path{net};
    if (rc != OS_RC_SUCCESS)
        return rc;
    // The mirrored copy below root wins when both files exist.
    if (os_is_file_exist(net_path.get())) {
        *location = net_path.release();
        return OS_RC_SUCCESS;
    }
    if (!os_is_file_exist(path))
        return OS_RC_FILE_NOT_FOUND;
    // The fallback hands out a copy of path, so the caller's string is never modified.
    CString own = copy_of(path);
    if (!own)
        return OS_RC_NO_MEMORY;
    os_change_slahses_according_to_os_type(own.get(), os_type);
    *location = own.release();
    return OS_RC_SUCCESS;
}
