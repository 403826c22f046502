// Service accounts: the domain of a user, an account right granted through the LSA, and the
// current user and domain.
#include "service/account.h"

#include "os/core/errors.h"
#include "os/core/format.h"
#include "os/core/handle.h"
#include "service/launch_service.h"

#include <ntsecapi.h>

#include <cstdio>
#include <cstring>

namespace svc {

namespace {

constexpr std::size_t kWideNameChars = 256;   // names of 255 characters at most

// ANSI to wide through wsprintfW("%hS"), as the security authority wants. wsprintfW has no
// bound, so longer names are refused here instead of overrunning the buffer.
bool to_wide(const char *s, wchar_t (&out)[kWideNameChars]) noexcept
{
    out[0] = L'\0';
    if (std::strlen(s) >= kWideNameChars)
        return false;
    ::wsprintfW(out, L"%hS", s);
    return true;
}

LSA_UNICODE_STRING lsa_string(wchar_t *s) noexcept
{
    const USHORT bytes = static_cast<USHORT>(::lstrlenW(s) * sizeof(wchar_t));
    return LSA_UNICODE_STRING{bytes, static_cast<USHORT>(bytes + sizeof(wchar_t)), s};
}

// True when the name holds a backslash as a character of its own (never a trail byte).
bool has_backslash(const char *s) noexcept
{
    for (const char *p = s; *p != '\0'; p = ::CharNextA(p))
        if (*p == '\\')
            return true;
    return false;
}

} // namespace

PSID GetAccountSid(const wchar_t *name) noexcept
{
    HANDLE heap = ::GetProcessHeap();
    DWORD sid_size = 128;
    DWORD domain_chars = 16;
    osl::HeapMem sid{::HeapAlloc(heap, 0, sid_size)};
    osl::HeapMem domain{::HeapAlloc(heap, 0, domain_chars * sizeof(wchar_t))};
    if (!sid || !domain)
        return nullptr;

    SID_NAME_USE use;
    while (!::LookupAccountNameW(nullptr, name, sid.get(), &sid_size,
                                 static_cast<wchar_t *>(domain.get()), &domain_chars, &use)) {
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            return nullptr;
        void *bigger_sid = ::HeapReAlloc(heap, 0, sid.get(), sid_size);
        if (bigger_sid == nullptr)
            return nullptr;
        sid.release();
        sid.reset(bigger_sid);
        void *bigger_domain = ::HeapReAlloc(heap, 0, domain.get(), domain_chars * sizeof(wchar_t));
        if (bigger_domain == nullptr)
            return nullptr;
        domain.release();
        domain.reset(bigger_domain);
    }
    return sid.release();
}

int FindUserDomain(const char *user_name, char *out, std::size_t out_size) noexcept
{
    if (out == nullptr || out_size == 0)
        return 0;
    out[0] = '\0';
    if (user_name == nullptr)
        return 0;

    bool whole;
    if (has_backslash(user_name)) {
        whole = osl::format_to(out, out_size, "%s", user_name);
    } else {
        BYTE sid[1024];
        DWORD sid_size = sizeof sid;
        char domain[256];
        DWORD domain_size = sizeof domain;
        SID_NAME_USE use;
        if (!::LookupAccountNameA(nullptr, user_name, sid, &sid_size, domain, &domain_size, &use))
            return 0;
        whole = osl::format_to(out, out_size, "%s\\%s", domain, user_name);
    }
    if (!whole) {
        out[0] = '\0';
        return 0;
    }
    return 1;
}

} // namespace svc

extern "C" int WINAPI SetUserRight(const char *user_name, const char *system_name,
                                   const char *right_name)
{
    if (user_name == nullptr || right_name == nullptr)
        return -1;

    wchar_t user[svc::kWideNameChars];
    wchar_t system[svc::kWideNameChars] = L"";
    wchar_t right[svc::kWideNameChars];
    if (!svc::to_wide(user_name, user) || !svc::to_wide(right_name, right))
        return -1;
    if (system_name != nullptr && !svc::to_wide(system_name, system))
        return -1;

    // An empty machine name means this machine.
    LSA_UNICODE_STRING machine = svc::lsa_string(system);
    LSA_OBJECT_ATTRIBUTES attributes{};
    osl::LsaPolicy policy;
    if (::LsaOpenPolicy(&machine, &attributes, POLICY_CREATE_ACCOUNT | POLICY_LOOKUP_NAMES,
                        policy.put()) != 0)
        return -1;

    osl::HeapMem sid{svc::GetAccountSid(user)};
    if (!sid)
        return -1;
    LSA_UNICODE_STRING right_string = svc::lsa_string(right);
    return ::LsaAddAccountRights(policy.get(), sid.get(), &right_string, 1) == 0 ? 0 : -1;
}

extern "C" int WINAPI GetCurrentUserAndDomain(char *out, unsigned out_size)
{
    if (out == nullptr || out_size == 0 || osl::negative_size(out_size)) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    out[0] = '\0';

    osl::KernelHandle token;
    if (!::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY, TRUE, token.put())) {
        if (::GetLastError() != ERROR_NO_TOKEN)
            return -1;
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put()))
            return -1;
    }

    DWORD size = 0;
    if (::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size)
        || ::GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return -1;
    osl::HeapMem info{::HeapAlloc(::GetProcessHeap(), 0, size)};
    if (!info || !::GetTokenInformation(token.get(), TokenUser, info.get(), size, &size))
        return -1;

    char user[256];
    DWORD user_size = sizeof user;
    char domain[256];
    DWORD domain_size = sizeof domain;
    SID_NAME_USE use;
    if (!::LookupAccountSidA(nullptr, static_cast<TOKEN_USER *>(info.get())->User.Sid, user,
                             &user_size, domain, &domain_size, &use))
        return -1;

    // Measured, not taken from the returned sizes: Wine counts the terminators there.
    if (out_size < std::strlen(domain) + 1 + std::strlen(user) + 1) {
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return -1;
    }
    std::snprintf(out, out_size, "%s\\%s", domain, user);
    return 0;
}
