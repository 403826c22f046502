// lwctl encrypt | whoami | grant
#include "commands.h"
#include "output.h"

#include "os/core/win32.h"
#include "service/launch_service.h"

#include <cwchar>
#include <vector>

namespace lwctl {

// The buffer follows the bound given below: a 10-character TEXT gets 24 + 60 + 1 = 85 wide
// characters. Any nonzero result is reported as an unpaired surrogate.
int cmd_encrypt(const Invocation &inv)
{
    // The library's bound for any text, the marked UTF-8 form included, and the terminator.
    std::vector<wchar_t> scrambled(24 + 6 * std::wcslen(inv.args[0]) + 1);
    if (EncryptStringW(inv.args[0], scrambled.data(), static_cast<unsigned>(scrambled.size())) != 0) {
        err({L"lwctl: EncryptStringW failed: TEXT holds an unpaired surrogate\n"});
        return kExitFailed;
    }
    out({scrambled.data(), L"\n"});
    return kExitOk;
}

int cmd_whoami(const Invocation &)
{
    wchar_t name[514];
    // A nonzero result means failure; its cause is taken from GetLastError.
    if (GetCurrentUserAndDomainW(name, 514) != 0) {
        err({L"lwctl: GetCurrentUserAndDomainW failed (error ", std::to_wstring(::GetLastError()), L")\n"});
        return kExitFailed;
    }
    out({name, L"\n"});
    return kExitOk;
}

int cmd_grant(const Invocation &inv)
{
    const wchar_t *user = inv.args[0];
    const wchar_t *right = inv.args[1];
    // The library answers only -1; the account lookup and the right's name say which.
    BYTE sid[SECURITY_MAX_SID_SIZE];
    DWORD sid_size = sizeof sid;
    wchar_t domain[256];
    DWORD domain_size = 256;
    SID_NAME_USE use{};
    // The lookup decides which error is printed. A failure here means the account name does not
    // resolve, and SetUserRightW is not tried.
    if (!::LookupAccountNameW(nullptr, user, sid, &sid_size, domain, &domain_size, &use)) {
        const DWORD error = ::GetLastError();
        err({L"lwctl: could not grant ", right, L" to ", user, L": no such account (error ",
             std::to_wstring(error), L")\n"});
        return kExitFailed;
    }
    // SetUserRightW gets the account name, not the SID looked up above.
    if (SetUserRightW(user, nullptr, right) != 0) {
        err({L"lwctl: could not grant ", right, L" to ", user, L": the security authority refused "
             L"(an unknown right name, or this account is not an administrator)\n"});
        return kExitFailed;
    }
    out({L"granted ", right, L" to ", user, L"\n"});
    return kExitOk;
}

} // namespace lwctl
