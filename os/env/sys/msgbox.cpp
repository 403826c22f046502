// Message boxes: MessageBoxA, or, once a process has named a no-pop-ups file, one line per
// message in that file. The sink needs only the runtime, so the layers below the
// environment (the trees) report through it; the file is checked and named above it
// (os_setnopopups).
#include "os/env/sys/msgbox.h"

#include "os/core/errors.h"
#include "os/core/handle.h"
#include "os/core/win32.h"
#include "os/env/sys/os_sys.h"

#include <cstdio>
#include <string>

namespace osl::env {

namespace {

// The redirection is process-wide. The lock keeps a message written while another thread
// names the file from reading half a path, and two first messages from both emptying it.
SlimLock g_nopopups_lock;
char g_nopopups_path[OS_PATH_SIZE] = "";   // empty: messages are boxes
bool g_nopopups_written = false;           // the file has been emptied by a first message

using Exclusive = ScopedLock<SlimLock>;

// The line as the runtime's text mode would write it: every line feed as CR LF, and one
// more line end.
std::string text_line(const char *text)
{
    std::string line;
    for (const char *p = text != nullptr ? text : ""; *p != '\0'; ++p) {
        if (*p == '\n')
            line += '\r';
        line += *p;
    }
    line += "\r\n";
    return line;
}

// Appends the line to the open file whole or not at all: a write that fails partway is cut
// off again, so the next message never joins a broken one.
bool append_whole(HANDLE f, const std::string &line) noexcept
{
    LARGE_INTEGER end{};
    if (!::SetFilePointerEx(f, LARGE_INTEGER{}, &end, FILE_END))
        return false;
    DWORD done = 0;
    if (::WriteFile(f, line.data(), static_cast<DWORD>(line.size()), &done, nullptr) && done == line.size())
        return true;
    if (::SetFilePointerEx(f, end, nullptr, FILE_BEGIN))
        ::SetEndOfFile(f);
    return false;
}

// Appends text and a line end to the no-pop-ups file; false when the file is not set.
bool write_redirected(const char *text, int32_t *rc)
{
    const std::string line = text_line(text);
    Exclusive lock{g_nopopups_lock};
    if (g_nopopups_path[0] == '\0')
        return false;
    // The first message of the process empties the file; later ones, to whatever file is
    // named by then, append.
    FileHandle f{::CreateFileA(g_nopopups_path, GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                               g_nopopups_written ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                               nullptr)};
    if (!f) {
        *rc = OS_RC_CANNOT_OPEN_OUTPUT;
        return true;
    }
    g_nopopups_written = true;
    const bool whole = append_whole(f.get(), line);
    *rc = ::CloseHandle(f.release()) && whole ? OS_RC_SUCCESS : OS_RC_DISK_FULL;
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
    const bool redirected = osl::or_on_no_memory(true, [&] {
        rc = OS_RC_NO_MEMORY;
        const bool written = osl::env::write_redirected(text, &rc);
        if (!written)
            rc = OS_RC_SUCCESS;
        return written;
    });
    if (redirected)
        return rc;
    return ::MessageBoxA(window, text, caption, type);
}
