// lwctl encrypt | whoami | grant
#include "service/launch_service.h"
#include "commands.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace lwctl {

int cmd_encrypt(int, char **argv)
{
    // 8 seed digits, two per byte, the empty-input marker and the terminator.
    std::vector<char> out(8 + 2 * std::strlen(argv[0]) + 2);
    if (EncryptString(argv[0], out.data(), static_cast<unsigned>(out.size())) != 0) {
        std::fprintf(stderr, "lwctl: EncryptString failed\n");
        return kExitFailed;
    }
    std::printf("%s\n", out.data());
    return kExitOk;
}

int cmd_whoami(int, char **)
{
    char name[514];
    if (GetCurrentUserAndDomain(name, sizeof name) != 0) {
        std::fprintf(stderr, "lwctl: GetCurrentUserAndDomain failed (error %lu)\n",
                     static_cast<unsigned long>(::GetLastError()));
        return kExitFailed;
    }
    std::printf("%s\n", name);
    return kExitOk;
}

int cmd_grant(int, char **argv)
{
    // The library answers only -1; the account lookup and the right's name say which.
    BYTE sid[SECURITY_MAX_SID_SIZE];
    DWORD sid_size = sizeof sid;
    char domain[256];
    DWORD domain_size = sizeof domain;
    SID_NAME_USE use{};
    if (!::LookupAccountNameA(nullptr, argv[0], sid, &sid_size, domain, &domain_size, &use)) {
        std::fprintf(stderr, "lwctl: could not grant %s to %s: no such account (error %lu)\n", argv[1],
                     argv[0], static_cast<unsigned long>(::GetLastError()));
        return kExitFailed;
    }
    if (SetUserRight(argv[0], nullptr, argv[1]) != 0) {
        std::fprintf(stderr, "lwctl: could not grant %s to %s: the security authority refused (an "
                             "unknown right name, or this account is not an administrator)\n",
                     argv[1], argv[0]);
        return kExitFailed;
    }
    std::printf("granted %s to %s\n", argv[1], argv[0]);
    return kExitOk;
}

} // namespace lwctl
