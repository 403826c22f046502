// Message boxes: MessageBoxA, or, once a process has named a no-pop-ups file, one line per
// message in that file.
#include "os/core/handle.h"
#include "os/core/win32.h"
#include "os/dirs/os_dirs.h"
#include "os/env/os_env.h"
#include "os/files/os_files.h"

#include <cstdio>
#include <cstring>

namespace osl::env {

namespace {

// The redirection is process-wide. The lock keeps a message written while another thread
// names the file from reading half a path, and two first messages from both emptying it.
SlimLock g_nopopups_lock;
char g_nopopups_path[OS_PATH_SIZE] = "";   // empty: messages are boxes
bool g_nopopups_written = false;           // the file has been emptied by a first message

using Exclusive = ScopedLock<SlimLock>;

// Appends text and a line feed to the no-pop-ups file; false when the file is not set.
bool write_redirected(const char *text, int32_t *rc) noexcept
{
    Exclusive lock{g_nopopups_lock};
    if (g_nopopups_path[0] == '\0')
        return false;
    // The first message of the process empties the file; later ones, to whatever file is
    // named by then, append.
    UniqueFile f{std::fopen(g_nopopups_path, g_nopopups_written ? "a" : "w")};
    if (!f) {
        *rc = OS_RC_CANNOT_OPEN_OUTPUT;
        return true;
    }
    g_nopopups_written = true;
    // A line that did not reach the file is not reported as written.
    const bool put = std::fputs(text != nullptr ? text : "", f.get()) >= 0 && std::fputc('\n', f.get()) != EOF;
    *rc = std::fclose(f.release()) == 0 && put ? OS_RC_SUCCESS : OS_RC_DISK_FULL;
    return true;
}

} // namespace

} // namespace osl::env

extern "C" int __cdecl os_messagebox(struct HWND__ *window, const char *text, const char *caption,
                                     unsigned type) noexcept
{
    int32_t rc = OS_RC_SUCCESS;
    if (osl::env::write_redirected(text, &rc))
        return rc;
    return ::MessageBoxA(window, text, caption, type);
}

extern "C" int __cdecl os_setnopopups(const char *path) noexcept
{
    if (!os_is_valid_dir_name(path) || std::strlen(path) >= OS_PATH_SIZE)
        return OS_RC_BAD_DIR_NAME;
    char dir[OS_PATH_SIZE] = "";
    if (os_get_dir_name(path, dir) == nullptr)
        return OS_RC_BAD_DIR_NAME;   // no directory to create from
    // An existing directory is taken as it is: directory creation refuses a drive root,
    // and a file right in one (C:\msgs.txt) is as good a place as any.
    if (dir[0] == '\0' || !os_is_dir_exist(dir)) {
        const int rc = os_mkdir(dir);
        if (rc != OS_RC_SUCCESS)
            return rc;
    }
    if (!os_is_dir_mode(dir, 2))
        return OS_RC_DIR_NOT_WRITABLE;

    osl::env::Exclusive lock{osl::env::g_nopopups_lock};
    std::memcpy(osl::env::g_nopopups_path, path, std::strlen(path) + 1);
    return OS_RC_SUCCESS;
}
