// lwctl install | status | remove
#include "os/core/handle.h"
#include "os/core/os_layer.h"
#include "service/identity.h"
#include "service/text.h"
#include "service/launch_service.h"
#include "commands.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace lwctl {

namespace {

// Where the library writes its install log: %TEMP%, else %TMP%.
std::string install_log_path()
{
    for (const char *var : {"TEMP", "TMP"}) {
        char dir[1024];
        const DWORD n = ::GetEnvironmentVariableA(var, dir, sizeof dir);
        if (n > 0 && n < sizeof dir)
            return std::string(dir) + "\\launchwickservice_install.log";
    }
    return {};
}

// The log line that says why an installation failed: its error line, else the progress
// line of a failed registry write.
std::string failing_log_line(const std::string &log)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> in(std::fopen(log.c_str(), "r"), std::fclose);
    std::string found;
    char buf[2048];
    while (in && std::fgets(buf, sizeof buf, in.get()) != nullptr) {
        std::string line = buf;
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        if (line.rfind("ERROR: ", 0) == 0)
            return line;
        if (line == "LOG MESSAGE: Fail Write to registry")
            found = line;
    }
    return found;
}

// The directory lwctl runs from: the library's default for the argument-less calls.
std::string my_dir()
{
    char dir[OS_PATH_SIZE] = "";
    os_get_my_module_dir_name(nullptr, dir, sizeof dir);
    return dir;
}

// The service name the library derives for the agent in exe_dir, or "" when the
// configuration's names do not fit.
std::string service_name(const std::string &exe_dir)
{
    svc::AgentIdentity id{};
    return svc::derive_identity(svc::from_ansi(exe_dir.c_str()).c_str(), false, id)
        ? svc::to_ansi_lossy(id.service_name) : std::string();
}

const char *state_text(DWORD state)
{
    switch (state) {
    case SERVICE_STOPPED: return "stopped";
    case SERVICE_START_PENDING: return "start pending";
    case SERVICE_STOP_PENDING: return "stop pending";
    case SERVICE_RUNNING: return "running";
    case SERVICE_CONTINUE_PENDING: return "continue pending";
    case SERVICE_PAUSE_PENDING: return "pause pending";
    case SERVICE_PAUSED: return "paused";
    default: return "unknown";
    }
}

const char *start_type_text(DWORD type)
{
    switch (type) {
    case SERVICE_BOOT_START: return "boot";
    case SERVICE_SYSTEM_START: return "system";
    case SERVICE_AUTO_START: return "automatic";
    case SERVICE_DEMAND_START: return "demand";
    case SERVICE_DISABLED: return "disabled";
    default: return "unknown";
    }
}

} // namespace

int cmd_install(int argc, char **argv)
{
    int flags = 0;
    std::vector<const char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--demand") == 0)
            flags |= 1;
        else
            args.push_back(argv[i]);
    }
    if (args.empty() || args.size() > 3) {
        std::fprintf(stderr, "usage: lwctl install [--demand] EXE_DIR [USER [PASSWORD]]\n");
        return kExitUsage;
    }
    const char *exe_dir = args[0];
    const char *user = args.size() > 1 ? args[1] : nullptr;
    const std::string service = service_name(exe_dir);

    // The installer takes the password scrambled, as an installer keeps it.
    std::vector<char> scrambled;
    if (args.size() > 2) {
        scrambled.resize(8 + 2 * std::strlen(args[2]) + 2);
        if (EncryptString(args[2], scrambled.data(), static_cast<unsigned>(scrambled.size())) != 0) {
            std::fprintf(stderr, "lwctl: EncryptString failed: the password is unreadable\n");
            return kExitFailed;
        }
    }

    char qualified[512] = "";
    const int rc = InstallLaunchServiceEx(exe_dir, user, scrambled.empty() ? nullptr : scrambled.data(),
                                          qualified, 0, flags);
    const std::string log = install_log_path();
    if (rc != 0) {
        const std::string why = log.empty() ? std::string() : failing_log_line(log);
        std::fprintf(stderr, "lwctl: installing the launch service %s failed: %s\n", service.c_str(),
                     why.empty() ? "no reason logged" : why.c_str());
        std::fprintf(stderr, "install log: %s\n",
                     log.empty() ? "none (neither TEMP nor TMP is set)" : log.c_str());
        return kExitFailed;
    }
    std::printf("installed the launch service %s for the agent in %s (%s)\n", service.c_str(), exe_dir,
                flags & 1 ? "demand start, not started" : "automatic start, started");
    if (user != nullptr && *user != '\0')
        std::printf("account %s proven and recorded\n", qualified);
    std::printf("install log: %s\n", log.empty() ? "none (neither TEMP nor TMP is set)" : log.c_str());
    return kExitOk;
}

int cmd_status(int argc, char **argv)
{
    const std::string root = argc > 0 ? std::string(argv[0]) : my_dir() + "\\..";
    const std::string service = service_name(root + "\\bin");
    const int installed = argc > 0 ? IsServiceInstalledEx(argv[0]) : IsServiceInstalled();
    std::printf("service:    %s\n", service.c_str());
    if (!installed) {
        std::printf("state:      not installed (or not accessible to this account)\n");
        return kExitFailed;
    }

    osl::ServiceHandle manager{::OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT)};
    osl::ServiceHandle s{::OpenServiceA(manager.get(), service.c_str(),
                                        SERVICE_QUERY_STATUS | SERVICE_QUERY_CONFIG)};
    SERVICE_STATUS st{};
    if (!s || !::QueryServiceStatus(s.get(), &st)) {
        std::printf("state:      installed (its state cannot be queried: error %lu)\n",
                    static_cast<unsigned long>(::GetLastError()));
        return kExitOk;
    }
    std::printf("state:      %s\n", state_text(st.dwCurrentState));
    DWORD needed = 0;
    ::QueryServiceConfigA(s.get(), nullptr, 0, &needed);
    std::vector<char> buf(needed + 1);
    auto *config = reinterpret_cast<QUERY_SERVICE_CONFIGA *>(buf.data());
    if (needed > 0 && ::QueryServiceConfigA(s.get(), config, needed, &needed)) {
        std::printf("start type: %s\n", start_type_text(config->dwStartType));
        std::printf("account:    %s\n", config->lpServiceStartName != nullptr && *config->lpServiceStartName
                                            ? config->lpServiceStartName : "LocalSystem");
    }
    return kExitOk;
}

int cmd_remove(int argc, char **argv)
{
    const std::string exe_dir = argc > 0 && *argv[0] != '\0' ? std::string(argv[0]) : my_dir();
    const std::string service = service_name(exe_dir);
    if ((argc > 0 ? RemoveLaunchServiceEx(argv[0]) : RemoveLaunchService()) != 0) {
        std::fprintf(stderr, "lwctl: the launch service %s was not removed: it is not installed, %s "
                             "does not exist, or this account may not remove it\n",
                     service.c_str(), exe_dir.c_str());
        return kExitFailed;
    }
    std::printf("removed the launch service %s\n", service.c_str());
    return kExitOk;
}

} // namespace lwctl
