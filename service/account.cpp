// Service accounts: the domain of a user, an account right granted through the LSA, and the
// current user and domain.
#include "service/account.h"

#include "os/core/errors.h"
#include "os/core/format.h"
#include "os/core/handle.h"
#include "service/launch_service.h"
#include "service/text.h"

#include <ntsecapi.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>

namespace svc {

namespace {

// At most 255 characters keeps lsa_string's byte counts within a USHORT: 255 × 2 = 510 bytes, plus
// 2 for the terminator gives 512.
constexpr std::size_t kNameChars = 256;   // names of 255 characters at most

bool fits_name(const wchar_t *s) noexcept
{
    return std::wcslen(s) < kNameChars && !has_unpaired_surrogate(s);
}

// Length counts bytes without the terminator and MaximumLength adds one wchar_t, so L"abc" gives 6
// and 8. Buffer points at s itself, so s must outlive the result.
LSA_UNICODE_STRING lsa_string(const wchar_t *s) noexcept
{
    const USHORT bytes = static_cast<USHORT>(std::wcslen(s) * sizeof(wchar_t));
    return LSA_UNICODE_STRING{bytes, static_cast<USHORT>(bytes + sizeof(wchar_t)),
                              const_cast<wchar_t *>(s)};
}

// Copies text and its terminator into out (out_size characters) when it fits.
bool copy_whole(wchar_t *out, std::size_t out_size, std::wstring_view text) noexcept
{
    // The terminator needs its own slot, so an out_size of 5 takes at most 4 characters.
    if (text.size() >= out_size)
        return false;
    std::wmemcpy(out, text.data(), text.size());
    out[text.size()] = L'\0';
    return true;
}

} // namespace

PSID GetAccountSid(const wchar_t *name) noexcept
{
    HANDLE heap = ::GetProcessHeap();
    // Starting sizes only: when LookupAccountNameW fails with ERROR_INSUFFICIENT_BUFFER it writes
    // the needed sizes into sid_size and domain_chars, and the loop grows both buffers and
    // retries.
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
        // HeapReAlloc may have moved or taken over the old block, so the holder gives up the old
        // pointer before taking the new one. If reallocation fails, the old block stays valid and
        // stays held.
        sid.release();
        sid.reset(bigger_sid);
        void *bigger_domain = ::HeapReAlloc(heap, 0, domain.get(), domain_chars * sizeof(wchar_t));
        if (bigger_domain == nullptr)
            return nullptr;
        domain.release();
        domain.reset(bigger_domain);
    }
    // The SID leaves its holder here, so the caller owns it. The domain buffer is only scratch for
    // the lookup.
    return sid.release();
}

int FindUserDomain(const wchar_t *user_name, wchar_t *out, std::size_t out_size) noexcept
{
    if (out == nullptr || out_size == 0)
        return 0;
    // Emptied first so an unknown name or a failed lookup leaves out empty.
    out[0] = L'\0';
    if (user_name == nullptr)
        return 0;

    bool whole;
    if (std::wcschr(user_name, L'\\') != nullptr) {
        whole = copy_whole(out, out_size, user_name);
    } else {
        // Fixed buffers with no retry: an account whose SID or domain needs more space fails the
        // lookup and the call returns 0.
        BYTE sid[1024];
        DWORD sid_size = sizeof sid;
        wchar_t domain[256];
        DWORD domain_size = 256;
        SID_NAME_USE use;
        if (!::LookupAccountNameW(nullptr, user_name, sid, &sid_size, domain, &domain_size, &use))
            return 0;
        const std::wstring_view d{domain};
        const std::wstring_view u{user_name};
        // Room is needed for domain, backslash, user and terminator. For "CORP" and "ann", 4 + 1 +
        // 3 = 8, so out_size must be at least 9.
        whole = d.size() + 1 + u.size() < out_size;
        if (whole) {
            std::wmemcpy(out, d.data(), d.size());
            out[d.size()] = L'\\';
            // This cannot fail, since the check above already left room for the user and its
            // terminator.
            copy_whole(out + d.size() + 1, out_size - d.size() - 1, u);
        }
    }
    if (!whole) {
        out[0] = L'\0';
        return 0;
    }
    return 1;
}

int set_user_right(const wchar_t *user_name, const wchar_t *system_name,
                   const wchar_t *right_name) noexcept
{
    if (user_name == nullptr || right_name == nullptr)
        return -1;
    // Lengths are checked before any lsa_string call, so the USHORT byte counts cannot wrap.
    if (!fits_name(user_name) || !fits_name(right_name)
        || (system_name != nullptr && !fits_name(system_name)))
        return -1;

    // An empty machine name means this machine.
    LSA_UNICODE_STRING machine = lsa_string(system_name != nullptr ? system_name : L"");
    LSA_OBJECT_ATTRIBUTES attributes{};
    osl::LsaPolicy policy;
    // LsaOpenPolicy returns an NTSTATUS. Any nonzero value is taken as failure.
    if (::LsaOpenPolicy(&machine, &attributes, POLICY_CREATE_ACCOUNT | POLICY_LOOKUP_NAMES,
                        policy.put()) != 0)
        return -1;

    // The SID is held in HeapMem so it is returned on both the success and the failure path of
    // LsaAddAccountRights.
    osl::HeapMem sid{GetAccountSid(user_name)};
    if (!sid)
        return -1;
    LSA_UNICODE_STRING right = lsa_string(right_name);
    return ::LsaAddAccountRights(policy.get(), sid.get(), &right, 1) == 0 ? 0 : -1;
}

namespace {

// The account the calling thread runs as (impersonated or not) into user and domain.
bool current_account(std::wstring &domain_out, std::wstring &user_out)
{
    osl::KernelHandle token;
    // OpenAsSelf is TRUE. ERROR_NO_TOKEN means the thread is not impersonating, so the process
    // token is used instead. Any other error fails.
    if (!::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY, TRUE, token.put())) {
        if (::GetLastError() != ERROR_NO_TOKEN)
            return false;
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put()))
            return false;
    }

    DWORD size = 0;
    // The first call, with no buffer, only learns the size. Success or any error other than
    // ERROR_INSUFFICIENT_BUFFER means the token cannot be read.
    if (::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size)
        || ::GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return false;
    osl::HeapMem info{::HeapAlloc(::GetProcessHeap(), 0, size)};
    if (!info || !::GetTokenInformation(token.get(), TokenUser, info.get(), size, &size))
        return false;

    // Names longer than 255 characters make LookupAccountSidW fail, and so the whole call fails.
    wchar_t user[256];
    DWORD user_size = 256;
    wchar_t domain[256];
    DWORD domain_size = 256;
    SID_NAME_USE use;
    if (!::LookupAccountSidW(nullptr, static_cast<TOKEN_USER *>(info.get())->User.Sid, user,
                             &user_size, domain, &domain_size, &use))
        return false;
    // Measured, not taken from the returned sizes: Wine counts the terminators there.
    domain_out = domain;
    user_out = user;
    return true;
}

bool bad_out(const void *out, unsigned out_size) noexcept
{
    // Sets ERROR_INVALID_PARAMETER so the -1 that callers return can be told apart through
    // GetLastError.
    if (out == nullptr || out_size == 0 || osl::negative_size(out_size)) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return true;
    }
    return false;
}

} // namespace

} // namespace svc

extern "C" int WINAPI SetUserRightW(const wchar_t *user_name, const wchar_t *system_name,
                                    const wchar_t *right_name)
{
    return svc::set_user_right(user_name, system_name, right_name);
}

extern "C" int WINAPI SetUserRight(const char *user_name, const char *system_name,
                                   const char *right_name)
{
    if (user_name == nullptr || right_name == nullptr)
        return -1;
    // The conversions run inside or_on_no_memory with -1 as its fallback. A null system_name stays
    // null, which means this machine.
    return osl::or_on_no_memory(-1, [&] {
        const std::wstring system = svc::from_ansi(system_name);
        // Temporaries from from_ansi live to the end of the full expression, so their c_str
        // pointers stay valid during set_user_right.
        return svc::set_user_right(svc::from_ansi(user_name).c_str(),
                                   system_name != nullptr ? system.c_str() : nullptr,
                                   svc::from_ansi(right_name).c_str());
    });
}

extern "C" int WINAPI GetCurrentUserAndDomainW(wchar_t *out, unsigned out_size)
{
    if (svc::bad_out(out, out_size))
        return -1;
    // Emptied before the lookup, so every later failure leaves an empty string.
    out[0] = L'\0';
    return osl::or_on_no_memory(-1, [&] {
        std::wstring domain;
        std::wstring user;
        if (!svc::current_account(domain, user))
            return -1;
        const std::wstring name = domain + L"\\" + user;
        // The terminator needs a slot: "CORP\ann" is 8 characters and needs an out_size of 9.
        if (name.size() >= out_size) {
            ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return -1;
        }
        std::wmemcpy(out, name.c_str(), name.size() + 1);
        return 0;
    });
}

extern "C" int WINAPI GetCurrentUserAndDomain(char *out, unsigned out_size)
{
    if (svc::bad_out(out, out_size))
        return -1;
    out[0] = '\0';
    return osl::or_on_no_memory(-1, [&] {
        std::wstring domain;
        std::wstring user;
        if (!svc::current_account(domain, user))
            return -1;
        // The length is checked after conversion, because the ANSI byte count can differ from the
        // wide character count.
        const std::string name = svc::to_ansi_lossy(domain + L"\\" + user);
        if (name.size() >= out_size) {
            ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return -1;
        }
        std::memcpy(out, name.c_str(), name.size() + 1);
        return 0;
    });
}
