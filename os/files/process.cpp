// Processes and program start: the process's id, name and exit, WinExec with readable
// errors, and the top-level window of a program found by its module file name.
#include "os/core/errors.h"
#include "os/core/handle.h"
#include "os/core/win32.h"
#include "os/env/os_env.h"
#include "os/files/os_files.h"
#include "os/msg/os_msg.h"
#include "os/str/mbcs.h"
#include "os/str/os_str.h"

#include <cstdlib>
#include <cstring>

namespace osl::files {

namespace {

constexpr DWORD kPathBytes = OS_PATH_SIZE;
constexpr int kErrorTextBytes = 1024;   // os_win_exec's error_text, by contract

// WinExec's and ShellExecute's error codes and the status codes whose texts describe them.
constexpr Win32Status kWinExecErrors[] = {
    {0, OS_RC_EXEC_NO_RESOURCES},
    {2, OS_RC_EXEC_FILE_NOT_FOUND},
    {3, OS_RC_EXEC_PATH_NOT_FOUND},
    {11, OS_RC_EXEC_BAD_FORMAT},
};

constexpr Win32Status kShellExecErrors[] = {
    {0, OS_RC_EXEC_NO_RESOURCES},
    {2, OS_RC_EXEC_FILE_NOT_FOUND},
    {3, OS_RC_EXEC_PATH_NOT_FOUND},
    {11, OS_RC_EXEC_BAD_FORMAT},
    {27, OS_RC_EXEC_ASSOC_INCOMPLETE},
    {30, OS_RC_EXEC_DDE_BUSY},
    {29, OS_RC_EXEC_DDE_FAIL},
    {28, OS_RC_EXEC_DDE_TIMEOUT},
    {31, OS_RC_EXEC_NO_ASSOC},
    {26, OS_RC_EXEC_SHARE},
};

template <size_t N>
int32_t exec_status(const Win32Status (&table)[N], int code) noexcept
{
    return status_for(table, static_cast<DWORD>(code), OS_RC_EXEC_OTHER);
}

// The catalog text of the code's status, with the decimal code as its parameter. out holds
// out_size bytes; the formatter writes a terminator behind its limit, hence out_size - 1.
int exec_error_text(int32_t status, int code, char *out, int out_size, int lang) noexcept
{
    if (out == nullptr || out_size <= 0)
        return 0;
    out[0] = '\0';
    char number[16];
    _itoa(code, number, 10);
    char format[kErrorTextBytes] = "";
    os_get_ret_code_string(status, format, lang);
    os_FormatParameterizedString(format, out, out_size - 1, number);
    return static_cast<int>(std::strlen(out));
}

// The file name of the module behind a window's instance handle, asked of the process
// that owns the window: instance handles are per process, and the executables of two
// processes usually share one (0x400000), so asking our own process would name our
// executable for every other program's main window.
bool window_module_name(HWND window, char (&name)[kPathBytes]) noexcept
{
    const auto instance = reinterpret_cast<HMODULE>(::GetWindowLongA(window, GWL_HINSTANCE));
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    DWORD n = 0;
    if (pid == ::GetCurrentProcessId()) {
        n = ::GetModuleFileNameA(instance, name, kPathBytes);
    } else {
        // Windows 7 and later export it from kernel32; before, only psapi.dll had it, which
        // the layer does not load: there another program's window cannot be named.
        using ModuleNameExFn = DWORD(WINAPI *)(HANDLE, HMODULE, LPSTR, DWORD);
        static const auto module_name_ex = osl::kernel32_proc<ModuleNameExFn>("K32GetModuleFileNameExA");
        if (module_name_ex == nullptr)
            return false;
        KernelHandle process{::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid)};
        if (!process)
            return false;
        n = module_name_ex(process.get(), instance, name, kPathBytes);
    }
    return n != 0 && n < kPathBytes;
}

// A window a user could be switched to: shown, not a child or owned window, and either
// enabled or covered by a popup of its own (a window behind a modal dialog is disabled).
bool is_main_window(HWND window) noexcept
{
    return ::IsWindowVisible(window)
        && (::IsWindowEnabled(window) || ::GetLastActivePopup(window) != window)
        && ::GetParent(window) == nullptr;
}

} // namespace

} // namespace osl::files

extern "C" void __cdecl os_exit_process(int exit_code) noexcept
{
    // Deliberately no runtime exit: nothing of the process runs again.
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(exit_code));
}

extern "C" uint32_t __cdecl os_get_process_id(void) noexcept
{
    return ::GetCurrentProcessId();
}

extern "C" int __cdecl os_get_process_name(char *out, int out_len) noexcept
{
    if (out == nullptr || out_len < 2)
        return -1;
    char path[osl::files::kPathBytes];
    const DWORD n = ::GetModuleFileNameA(nullptr, path, sizeof path);
    if (n == 0 || n >= sizeof path)
        path[0] = '\0';
    const char *name = os_extract_file_name(path);
    if (name == nullptr)
        name = "";
    const size_t len = std::strlen(name);
    if (len < static_cast<size_t>(out_len)) {
        std::memcpy(out, name, len + 1);
        return static_cast<int>(len);
    }
    const size_t fit = osl::str::fit_chars(name, static_cast<size_t>(out_len) - 1);
    std::memcpy(out, name, fit);
    out[fit] = '\0';
    return -1;
}

extern "C" int __cdecl os_win_exec(const char *command, char *error_text, const char *work_dir,
                                   int lang) noexcept
{
    if (error_text != nullptr)
        error_text[0] = '\0';
    if (command == nullptr) {
        if (error_text != nullptr)
            os_get_ret_code_string(OS_RC_EXEC_NULL_COMMAND, error_text, lang);
        return -1;
    }
    char module_dir[osl::files::kPathBytes];
    if (work_dir == nullptr)
        work_dir = os_get_module_dir_name(module_dir);
    // The program inherits the directory; it is not restored, as callers expect.
    if (work_dir != nullptr)
        os_set_working_dir(work_dir);

    const int result = static_cast<int>(::WinExec(command, SW_SHOW));
    // Above 32 the program runs; 16 is answered without a text.
    if (result > 32 || result == 16)
        return result;
    os_get_winexec_error_str(result, error_text, osl::files::kErrorTextBytes, lang);
    return result;
}

extern "C" int __cdecl os_get_winexec_error_str(int code, char *out, int out_size, int lang) noexcept
{
    using namespace osl::files;
    return exec_error_text(exec_status(kWinExecErrors, code), code, out, out_size, lang);
}

extern "C" int __cdecl os_get_shellexec_error_str(int code, char *out, int out_size, int lang) noexcept
{
    using namespace osl::files;
    return exec_error_text(exec_status(kShellExecErrors, code), code, out, out_size, lang);
}

extern "C" struct HWND__ *__cdecl os_get_hwnd_from_module_name(const char *path) noexcept
{
    if (path == nullptr)
        return nullptr;
    const char *file = os_extract_file_name(path);
    if (file == nullptr)
        return nullptr;
    char wanted[osl::files::kPathBytes];
    const size_t len = std::strlen(file);
    if (len == 0)
        return nullptr;   // an empty name is part of every name: it names no program
    if (len >= sizeof wanted)
        return nullptr;   // no module file name is that long
    std::memcpy(wanted, file, len + 1);
    os_tolower(wanted);

    // The desktop's children are the top-level windows, topmost first.
    for (HWND w = ::GetWindow(::GetDesktopWindow(), GW_CHILD); w != nullptr;
         w = ::GetWindow(w, GW_HWNDNEXT)) {
        if (!osl::files::is_main_window(w))
            continue;
        char module[osl::files::kPathBytes];
        if (!osl::files::window_module_name(w, module))
            continue;
        os_tolower(module);
        if (os_strstr(module, wanted) != nullptr)
            return w;
    }
    return nullptr;
}

extern "C" int __cdecl os_activate_window_from_module_name(const char *) noexcept
{
    return 0;
}
