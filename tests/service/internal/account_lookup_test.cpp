#include "os/core/handle.h"
#include "service/account.h"

#include "lwtest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>

TEST(FindUserDomain, QualifiesBareNamesAndKeepsQualifiedOnes)
{
    wchar_t user_buf[256];
    DWORD size = 256;
    ASSERT_TRUE(::GetUserNameW(user_buf, &size));
    const std::wstring user = user_buf;
    wchar_t out[1024];

    ASSERT_EQ(svc::FindUserDomain(user.c_str(), out, 1024), 1);
    const std::wstring qualified(out);
    ASSERT_GT(qualified.size(), user.size() + 1);
    // The result must end in a backslash and the user, with a domain before them.
    EXPECT_EQ(qualified.substr(qualified.size() - user.size() - 1), L"\\" + user);

    // Taken as already qualified: no lookup, so even an unknown domain passes.
    ASSERT_EQ(svc::FindUserDomain(L"MYDOMAIN\\someone", out, 1024), 1);
    EXPECT_STREQ(out, L"MYDOMAIN\\someone");
}

TEST(FindUserDomain, FailsWithEmptyResult)
{
    wchar_t out[1024] = L"stale";
    // A null name fails and still clears what was in the buffer.
    EXPECT_EQ(svc::FindUserDomain(nullptr, out, 1024), 0);
    EXPECT_STREQ(out, L"");

    std::wcscpy(out, L"stale");
    EXPECT_EQ(svc::FindUserDomain(L"lw-no-such-user-8d1f", out, 1024), 0);
    EXPECT_STREQ(out, L"");

    // A result that does not fit is refused rather than cut or overrun.
    wchar_t small[8] = L"stale";
    // "MYDOMAIN\\someone" needs 17 characters with its terminator, so an 8-character buffer is
    // refused and emptied.
    EXPECT_EQ(svc::FindUserDomain(L"MYDOMAIN\\someone", small, 8), 0);
    EXPECT_STREQ(small, L"");
}

TEST(GetAccountSid, KnownAndUnknownAccounts)
{
    wchar_t user[256];
    DWORD size = 256;
    ASSERT_TRUE(::GetUserNameW(user, &size));
    // The returned SID is held in osl::HeapMem for the rest of the test.
    osl::HeapMem sid{svc::GetAccountSid(user)};
    ASSERT_TRUE(sid);
    EXPECT_TRUE(::IsValidSid(sid.get()));

    // An unknown account yields null rather than an error code.
    EXPECT_EQ(svc::GetAccountSid(L"lw-no-such-user-8d1f"), nullptr);
}
