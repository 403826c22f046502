// lwctl install | status | remove
#include "service/launch_service.h"
#include "commands.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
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

    // The installer takes the password scrambled, as an installer keeps it.
    std::vector<char> scrambled;
    if (args.size() > 2) {
        scrambled.resize(8 + 2 * std::strlen(args[2]) + 2);
        if (EncryptString(args[2], scrambled.data(), static_cast<unsigned>(scrambled.size())) != 0) {
            std::fprintf(stderr, "lwctl: EncryptString failed\n");
            return kExitFailed;
        }
    }

    char qualified[512] = "";
    const int rc = InstallLaunchServiceEx(exe_dir, user, scrambled.empty() ? nullptr : scrambled.data(),
                                          qualified, 0, flags);
    if (rc == 0) {
        std::printf("installed the launch service for the agent in %s (%s)\n", exe_dir,
                    flags & 1 ? "demand start, not started" : "automatic start, started");
        if (user != nullptr && *user != '\0')
            std::printf("account %s proven and recorded\n", qualified);
    } else {
        std::fprintf(stderr, "lwctl: installation failed; the install log says why\n");
    }
    const std::string log = install_log_path();
    std::printf("install log: %s\n", log.empty() ? "none (neither TEMP nor TMP is set)" : log.c_str());
    return rc == 0 ? kExitOk : kExitFailed;
}

int cmd_status(int argc, char **argv)
{
    const int installed = argc > 0 ? IsServiceInstalledEx(argv[0]) : IsServiceInstalled();
    std::printf("launch service: %s\n", installed ? "installed" : "not installed");
    return installed ? kExitOk : kExitFailed;
}

int cmd_remove(int argc, char **argv)
{
    if ((argc > 0 ? RemoveLaunchServiceEx(argv[0]) : RemoveLaunchService()) != 0) {
        std::fprintf(stderr, "lwctl: no launch service removed (not installed, no such "
                             "directory, or no rights)\n");
        return kExitFailed;
    }
    std::printf("removed the launch service\n");
    return kExitOk;
}

} // namespace lwctl
