// lwctl install | status | start | stop | remove, all through the wide route: the folder
// of an installation may hold any character.
#include "commands.h"
#include "output.h"
#include "wait.h"

#include "os/core/handle.h"
#include "service/identity.h"
#include "service/launch_service.h"
#include "service/text.h"

#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lwctl {

namespace {

constexpr int kDemandStart = 1;                 // InstallLaunchServiceExW's flags, bit 0
constexpr uint64_t kDefaultTimeoutMs = 30000;   // start and stop without --timeout

// Where the library writes its install log, found as it finds it: %TEMP% when set (no log
// when that is too long), else %TMP%.
std::wstring install_log_path()
{
    for (const wchar_t *var : {L"TEMP", L"TMP"}) {
        wchar_t dir[svc::kPathSize];
        const DWORD n = ::GetEnvironmentVariableW(var, dir, svc::kPathSize);
        if (n == 0)
            continue;
        if (n >= svc::kPathSize)
            return {};
        return std::wstring(dir) + L"\\launchwickservice_install.log";
    }
    return {};
}

// One line of the log as text. A log that starts with a byte order mark is UTF-8, but the
// library writes a line it cannot encode so (an unpaired surrogate) in the ANSI code page.
std::wstring log_text(std::string_view line, bool utf8)
{
    std::wstring text;
    if (utf8 && svc::from_utf8(line, text))
        return text;
    return svc::from_ansi(std::string(line).c_str());
}

// The log line that says why an installation failed: its error line, else the progress
// line of a failed registry write.
std::wstring failing_log_line(const std::wstring &log)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> in(::_wfopen(log.c_str(), L"rb"), std::fclose);
    if (!in)
        return {};
    std::string bytes;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, in.get())) > 0;)
        bytes.append(buf, n);
    std::string_view rest = bytes;
    const bool utf8 = rest.substr(0, 3) == "\xEF\xBB\xBF";
    if (utf8)
        rest.remove_prefix(3);
    std::wstring found;
    // Splitting at '\n' bytes is safe in every ANSI code page: no trail byte is below 0x40.
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view raw = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        std::wstring line = log_text(raw, utf8);
        if (line.rfind(L"ERROR: ", 0) == 0)
            return line;
        if (line == L"LOG MESSAGE: Fail Write to registry")
            found = std::move(line);
    }
    return found;
}

// The directory lwctl runs from: the library's default for the argument-less calls.
std::wstring my_dir()
{
    std::wstring dir;
    return svc::my_program_dir(dir) ? dir : std::wstring();
}

// EXE_DIR as given, else lwctl's own directory.
std::wstring exe_dir_argument(const Invocation &inv)
{
    return !inv.args.empty() && *inv.args[0] != L'\0' ? std::wstring(inv.args[0]) : my_dir();
}

// The service name the library derives for the agent in exe_dir, or "" when the
// configuration's names do not fit.
std::wstring service_name(const std::wstring &exe_dir)
{
    svc::AgentIdentity id{};
    return svc::derive_identity(exe_dir.c_str(), false, id) ? std::wstring(id.service_name)
                                                             : std::wstring();
}

// The system's text for a Win32 error, "error N" after it.
std::wstring system_text(DWORD code)
{
    osl::LocalMem buffer;
    const DWORD len = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                           | FORMAT_MESSAGE_IGNORE_INSERTS,
                                       nullptr, code, 0, reinterpret_cast<wchar_t *>(buffer.put()), 0,
                                       nullptr);
    std::wstring text = len > 0 ? std::wstring(static_cast<const wchar_t *>(buffer.get()), len) : L"";
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
        text.pop_back();
    return (text.empty() ? L"" : text + L" ") + L"(error " + std::to_wstring(code) + L")";
}

const wchar_t *start_type_text(DWORD type)
{
    switch (type) {
    case SERVICE_BOOT_START: return L"boot";
    case SERVICE_SYSTEM_START: return L"system";
    case SERVICE_AUTO_START: return L"automatic";
    case SERVICE_DEMAND_START: return L"demand";
    case SERVICE_DISABLED: return L"disabled";
    default: return L"unknown";
    }
}

struct LaunchService {
    std::wstring name;
    osl::ServiceHandle manager;
    osl::ServiceHandle handle;
};

// Opens the launch service of the agent in exe_dir for access; false, with the reason
// written, when it has no name, is not installed or may not be opened.
bool open_launch_service(const std::wstring &exe_dir, DWORD access, LaunchService &s)
{
    s.name = service_name(exe_dir);
    if (s.name.empty()) {
        err({L"lwctl: no launch service name can be derived for the agent in ", exe_dir,
             L" (the product name in its configuration is too long or holds a slash, or a name holds "
             L"an unpaired surrogate)\n"});
        return false;
    }
    s.manager.reset(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!s.manager) {
        err({L"lwctl: the service manager cannot be reached: ", system_text(::GetLastError()), L"\n"});
        return false;
    }
    s.handle.reset(::OpenServiceW(s.manager.get(), s.name.c_str(), access));
    if (!s.handle) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_SERVICE_DOES_NOT_EXIST)
            err({L"lwctl: the launch service ", s.name, L" is not installed (for the agent in ",
                 exe_dir, L")\n"});
        else
            err({L"lwctl: the launch service ", s.name, L" cannot be opened: ", system_text(error), L"\n"});
        return false;
    }
    return true;
}

bool timeout_option(const Invocation &inv, uint64_t &ms)
{
    ms = kDefaultTimeoutMs;
    const wchar_t *given = inv.value(L"--timeout");
    if (given == nullptr || parse_timeout(given, ms))
        return true;
    err({L"lwctl: --timeout takes whole seconds from 0 to 86400, not '", given, L"'\n"});
    return false;
}

// What is left of a bound of timeout_ms that began at begin.
uint64_t time_left(const WaitCalls &calls, uint64_t begin, uint64_t timeout_ms)
{
    const uint64_t used = calls.now_ms() - begin;
    return used >= timeout_ms ? 0 : timeout_ms - used;
}

// What a wait for the service came to; done is the line for the goal reached.
int report_wait(const WaitResult &r, const LaunchService &s, const wchar_t *verb, uint64_t timeout_ms,
                std::wstring_view done)
{
    switch (r.outcome) {
    case WaitOutcome::reached:
        out({done, L" the launch service ", s.name, L"\n"});
        return kExitOk;
    case WaitOutcome::failed:
        err({L"lwctl: the launch service ", s.name, L" stopped while starting",
             r.status.dwWin32ExitCode == NO_ERROR ? std::wstring(L" (it reported no error)")
                                                  : L": " + system_text(r.status.dwWin32ExitCode),
             L"\n"});
        return kExitFailed;
    case WaitOutcome::timed_out:
        err({L"lwctl: the launch service ", s.name, L" did not ", verb, L" within ",
             std::to_wstring(timeout_ms / 1000), L" seconds: it is still ",
             state_name(r.status.dwCurrentState), L" (the bound is --timeout SECONDS)\n"});
        return kExitFailed;
    case WaitOutcome::query_failed:
        break;
    }
    err({L"lwctl: the state of the launch service ", s.name, L" cannot be read: ", system_text(r.error),
         L"\n"});
    return kExitFailed;
}

} // namespace

int cmd_install(const Invocation &inv)
{
    const int flags = inv.flag(L"--demand") ? kDemandStart : 0;
    const wchar_t *exe_dir = inv.args[0];
    const wchar_t *user = inv.args.size() > 1 ? inv.args[1] : nullptr;
    const std::wstring service = service_name(exe_dir);

    // The installer takes the password scrambled, as an installer keeps it; the bound is
    // the library's for any text.
    std::vector<wchar_t> scrambled;
    if (inv.args.size() > 2) {
        scrambled.resize(24 + 6 * std::wcslen(inv.args[2]) + 1);
        if (EncryptStringW(inv.args[2], scrambled.data(), static_cast<unsigned>(scrambled.size())) != 0) {
            err({L"lwctl: EncryptStringW failed: the password holds an unpaired surrogate\n"});
            return kExitFailed;
        }
    }

    wchar_t qualified[512] = L"";
    const int rc = InstallLaunchServiceExW(exe_dir, user, scrambled.empty() ? nullptr : scrambled.data(),
                                           qualified, 0, flags);
    const std::wstring log = install_log_path();
    const std::wstring log_line = L"install log: "
        + (log.empty() ? std::wstring(L"none (neither TEMP nor TMP names a usable folder)") : log) + L"\n";
    if (rc != 0) {
        const std::wstring why = log.empty() ? std::wstring() : failing_log_line(log);
        err({L"lwctl: installing the launch service ", service, L" failed: ",
             why.empty() ? std::wstring(L"no reason logged") : why, L"\n", log_line});
        return kExitFailed;
    }
    out({L"installed the launch service ", service, L" for the agent in ", exe_dir, L" (",
         flags & kDemandStart ? L"demand start, not started" : L"automatic start, started", L")\n"});
    if (user != nullptr && *user != L'\0')
        out({L"account ", qualified, L" proven and recorded\n"});
    out({log_line});
    return kExitOk;
}

int cmd_status(const Invocation &inv)
{
    const std::wstring root = !inv.args.empty() ? std::wstring(inv.args[0]) : my_dir() + L"\\..";
    const std::wstring service = service_name(root + L"\\bin");
    const int installed = !inv.args.empty() ? IsServiceInstalledExW(inv.args[0]) : IsServiceInstalled();
    out({L"service:    ", service, L"\n"});
    if (!installed) {
        out({L"state:      not installed (or not accessible to this account)\n"});
        return kExitFailed;
    }

    osl::ServiceHandle manager{::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT)};
    osl::ServiceHandle s{::OpenServiceW(manager.get(), service.c_str(),
                                        SERVICE_QUERY_STATUS | SERVICE_QUERY_CONFIG)};
    SERVICE_STATUS st{};
    if (!s || !::QueryServiceStatus(s.get(), &st)) {
        out({L"state:      installed (its state cannot be queried: error ",
             std::to_wstring(::GetLastError()), L")\n"});
        return kExitOk;
    }
    out({L"state:      ", state_name(st.dwCurrentState), L"\n"});
    DWORD needed = 0;
    ::QueryServiceConfigW(s.get(), nullptr, 0, &needed);
    // A byte count: held in a buffer aligned for the structure.
    std::vector<QUERY_SERVICE_CONFIGW> buf(needed / sizeof(QUERY_SERVICE_CONFIGW) + 1);
    QUERY_SERVICE_CONFIGW *config = buf.data();
    if (needed > 0 && ::QueryServiceConfigW(s.get(), config, needed, &needed)) {
        out({L"start type: ", start_type_text(config->dwStartType), L"\n"});
        out({L"account:    ", config->lpServiceStartName != nullptr && *config->lpServiceStartName
                                  ? config->lpServiceStartName : L"LocalSystem", L"\n"});
        // As the service manager holds it: the folder as it reached the system.
        out({L"command:    ", config->lpBinaryPathName != nullptr ? config->lpBinaryPathName : L"", L"\n"});
    }
    return kExitOk;
}

int cmd_start(const Invocation &inv)
{
    uint64_t timeout_ms = 0;
    if (!timeout_option(inv, timeout_ms))
        return kExitUsage;
    LaunchService s;
    if (!open_launch_service(exe_dir_argument(inv), SERVICE_START | SERVICE_QUERY_STATUS, s))
        return kExitFailed;
    const WaitCalls calls = system_wait_calls(s.handle.get());
    const uint64_t begin = calls.now_ms();
    SERVICE_STATUS_PROCESS st{};
    if (const DWORD error = calls.query(st); error != ERROR_SUCCESS)
        return report_wait({WaitOutcome::query_failed, st, error}, s, L"start", timeout_ms, {});
    if (st.dwCurrentState == SERVICE_STOP_PENDING) {
        // A stopping service cannot be started yet: the stop ends first, within the same bound.
        const WaitResult stopped = wait_for_state(SERVICE_STOPPED, 0, timeout_ms, calls);
        if (stopped.outcome != WaitOutcome::reached)
            return report_wait(stopped, s, L"start", timeout_ms, {});
        st = stopped.status;
    }
    switch (st.dwCurrentState) {
    case SERVICE_RUNNING:
        out({L"the launch service ", s.name, L" is already running\n"});
        return kExitOk;
    case SERVICE_START_PENDING:
        break;                              // someone else's start: wait for it
    case SERVICE_STOPPED:
        if (!::StartServiceW(s.handle.get(), 0, nullptr)) {
            const DWORD error = ::GetLastError();
            if (error != ERROR_SERVICE_ALREADY_RUNNING) {   // started since the query: wait
                err({L"lwctl: starting the launch service ", s.name, L" failed: ", system_text(error),
                     L"\n"});
                return kExitFailed;
            }
        }
        break;
    default:
        err({L"lwctl: the launch service ", s.name, L" is ", state_name(st.dwCurrentState),
             L": only a stopped service can be started\n"});
        return kExitFailed;
    }
    // A start that ends in the stopped state has failed: no need to wait out the bound.
    return report_wait(wait_for_state(SERVICE_RUNNING, SERVICE_STOPPED, time_left(calls, begin, timeout_ms),
                                      calls),
                       s, L"start", timeout_ms, L"started");
}

int cmd_stop(const Invocation &inv)
{
    uint64_t timeout_ms = 0;
    if (!timeout_option(inv, timeout_ms))
        return kExitUsage;
    LaunchService s;
    if (!open_launch_service(exe_dir_argument(inv), SERVICE_STOP | SERVICE_QUERY_STATUS, s))
        return kExitFailed;
    const WaitCalls calls = system_wait_calls(s.handle.get());
    const uint64_t begin = calls.now_ms();
    SERVICE_STATUS_PROCESS st{};
    if (const DWORD error = calls.query(st); error != ERROR_SUCCESS)
        return report_wait({WaitOutcome::query_failed, st, error}, s, L"stop", timeout_ms, {});
    if (st.dwCurrentState == SERVICE_START_PENDING) {
        // A starting service takes no stop request: the start ends first, within the same
        // bound (as right after an install that started it).
        const WaitResult started = wait_for_state(SERVICE_RUNNING, SERVICE_STOPPED, timeout_ms, calls);
        if (started.outcome != WaitOutcome::reached && started.outcome != WaitOutcome::failed)
            return report_wait(started, s, L"stop", timeout_ms, {});
        st = started.status;
    }
    if (st.dwCurrentState == SERVICE_STOPPED) {
        out({L"the launch service ", s.name, L" is already stopped\n"});
        return kExitOk;
    }
    if (st.dwCurrentState != SERVICE_STOP_PENDING) {
        SERVICE_STATUS ignored{};
        if (!::ControlService(s.handle.get(), SERVICE_CONTROL_STOP, &ignored)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_SERVICE_CANNOT_ACCEPT_CTRL) {   // continue or pause pending
                err({L"lwctl: the launch service ", s.name, L" takes no stop request while ",
                     state_name(st.dwCurrentState), L"\n"});
                return kExitFailed;
            }
            if (error != ERROR_SERVICE_NOT_ACTIVE) {        // stopped since the query: done
                err({L"lwctl: stopping the launch service ", s.name, L" failed: ", system_text(error),
                     L"\n"});
                return kExitFailed;
            }
        }
    }
    // Until the agent has handled the request the service may still report running: every
    // state but stopped is on the way.
    return report_wait(wait_for_state(SERVICE_STOPPED, 0, time_left(calls, begin, timeout_ms), calls), s,
                       L"stop", timeout_ms, L"stopped");
}

int cmd_remove(const Invocation &inv)
{
    const std::wstring exe_dir = exe_dir_argument(inv);
    const std::wstring service = service_name(exe_dir);
    if (RemoveLaunchServiceExW(inv.args.empty() ? nullptr : inv.args[0]) != 0) {
        err({L"lwctl: the launch service ", service, L" was not removed: it is not installed, ", exe_dir,
             L" does not exist, or this account may not remove it\n"});
        return kExitFailed;
    }
    out({L"removed the launch service ", service, L"\n"});
    return kExitOk;
}

} // namespace lwctl
