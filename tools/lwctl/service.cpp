// lwctl install | status | remove, all through the wide route: the folder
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
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0)
            return {};
        if (n < path.size())
            break;
        path.resize(path.size() * 2);
    }
    std::wstring dir = path.data();
    const std::size_t slash = dir.find_last_of(L"\\/");
    dir.resize(slash == std::wstring::npos ? 0 : slash);
    return dir;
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
    }
    return kExitOk;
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
