// Directory creation: os_make_path makes every missing parent and waits until the
// directory is writable.
#include "os/dirs/mkdir.h"

#include "os/core/errors.h"
#include "os/core/win32.h"
#include "os/dirs/os_dirs.h"
#include "os/dirs/paths/pathwalk.h"
#include "os/dirs/paths/roots.h"
#include "os/env/host/os_host.h"

#include <direct.h>
#include <io.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

namespace {

// How often a new directory is looked for before it is taken as missing: creation on a
// network or a virus-scanned disk can show up late.
constexpr int kPolls = 101;

bool wait_writable(const char *dir) noexcept
{
    for (int i = 0; i < kPolls; ++i)
        if (os_is_dir_mode(dir, 2))
            return true;
    return false;
}

// Creates dir (its parent exists or creation fails) and makes it writable. The results of
// _mkdir do not matter: the caller judges the whole path at the end. A file standing where
// the directory should be keeps its attributes: only a directory is made writable.
void create_one(const char *dir) noexcept
{
    if (os_is_dir_exist(dir))
        return;
    ::_mkdir(dir);
    if (!wait_writable(dir)) {
        ::_mkdir(dir);
        ::_mkdir(dir);
        wait_writable(dir);
    }
    if (os_is_dir_exist(dir))
        ::_chmod(dir, _S_IWRITE);
}

// The first backslash that ends a part never created: the one after the drive ("C:\"),
// after a leading separator, or after the server name of a UNC path. Null when there is
// none.
char *first_base_separator(char *path) noexcept
{
    char *first = path;
    while (*first != '\0' && *first != '\\')
        first += osl::str::mbs_len(first);
    if (*first == '\0')
        return nullptr;
    if (first[1] != '\\')
        return first;
    char *after_server = first + 2;
    while (*after_server != '\0' && *after_server != '\\')
        after_server += osl::str::mbs_len(after_server);
    return *after_server == '\0' ? nullptr : after_server;
}

} // namespace

int32_t osl::dirs::not_writable_status(int32_t free_space) noexcept
{
    // Space left (or nothing known about it) means the directory was refused.
    return free_space > 0 || free_space == -1 ? OS_RC_DIR_NOT_WRITABLE : OS_RC_DISK_FULL;
}

namespace {

int32_t make_path(const char *given)
{
    if (!os_is_valid_win32_dir_name(given))
        return OS_RC_BAD_DIR_NAME;
    // Created as the system will read it: "a\x\..\b" makes no "x", "a\b " no "b ", and
    // "a\NUL" nothing at all, since no prefix of a path that cannot be made is made.
    if (osl::dirs::names_root(given))
        return OS_RC_BAD_DIR_NAME;          // a root in any spelling, as "C:\\" itself
    const std::string settled = osl::dirs::settled_path(given);
    if (settled.empty() || osl::dirs::has_device_component(settled.c_str()))
        return OS_RC_BAD_DIR_NAME;
    const char *path = settled.c_str();
    char copy[OS_PATH_SIZE];
    const std::size_t len = std::strlen(path);
    if (len >= sizeof copy)
        return OS_RC_BAD_DIR_NAME;
    std::memcpy(copy, path, len + 1);
    if (osl::dirs::ends_with(copy, '\\'))
        copy[len - 1] = '\0';

    char *sep = first_base_separator(copy);
    if (sep == nullptr)
        return OS_RC_BAD_DIR_NAME;
    for (char *p = sep + 1; *p != '\0'; p += osl::str::mbs_len(p)) {
        if (*p != '\\')
            continue;
        *p = '\0';                  // the prefix up to this separator
        create_one(copy);
        *p = '\\';
    }
    create_one(copy);

    if (os_is_dir_mode(copy, 2))
        return OS_RC_SUCCESS;
    return osl::dirs::not_writable_status(os_get_free_disk_space(path));
}

} // namespace

extern "C" int32_t __cdecl os_make_path(const char *path) noexcept
{
    return osl::or_on_no_memory<int32_t>(OS_RC_NO_MEMORY, [&] { return make_path(path); });
}

extern "C" int32_t __cdecl os_mkdir(const char *path) noexcept
{
    return os_make_path(path);
}
