// Message boxes: MessageBoxA, or, once a process has named a no-pop-ups file, one line per
// message in that file. The sink needs only the runtime, so the layers below the
// environment (the trees) report through it; the file is checked and named above it
// (os_setnopopups).
#include "os/env/sys/msgbox.h"

#include "os/core/handle.h"
#include "os/core/win32.h"
#include "os/env/sys/os_sys.h"

#include <cstdio>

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

void redirect_messages(const char *path) noexcept
{
    Exclusive lock{g_nopopups_lock};
    std::snprintf(g_nopopups_path, sizeof g_nopopups_path, "%s", path);
}

} // namespace osl::env

extern "C" int __cdecl os_messagebox(struct HWND__ *window, const char *text, const char *caption,
                                     unsigned type) noexcept
{
    int32_t rc = OS_RC_SUCCESS;
    if (osl::env::write_redirected(text, &rc))
        return rc;
    return ::MessageBoxA(window, text, caption, type);
}
