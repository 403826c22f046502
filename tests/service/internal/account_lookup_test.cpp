#include "os/core/handle.h"
#include "service/account.h"

#include "lwtest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(FindUserDomain, QualifiesBareNamesAndKeepsQualifiedOnes)
{
    const std::string user = lwtest::current_user();
    ASSERT_FALSE(user.empty());
    char out[1024];

    ASSERT_EQ(svc::FindUserDomain(user.c_str(), out, sizeof out), 1);
    const std::string qualified(out);
    ASSERT_GT(qualified.size(), user.size() + 1);
    EXPECT_EQ(qualified.substr(qualified.size() - user.size() - 1), "\\" + user);

    // Taken as already qualified: no lookup, so even an unknown domain passes.
    ASSERT_EQ(svc::FindUserDomain("MYDOMAIN\\someone", out, sizeof out), 1);
    EXPECT_STREQ(out, "MYDOMAIN\\someone");
}

TEST(FindUserDomain, FailsWithEmptyResult)
{
    char out[1024] = "stale";
    EXPECT_EQ(svc::FindUserDomain(nullptr, out, sizeof out), 0);
    EXPECT_STREQ(out, "");

    std::strcpy(out, "stale");
    EXPECT_EQ(svc::FindUserDomain("lw-no-such-user-8d1f", out, sizeof out), 0);
    EXPECT_STREQ(out, "");

    // A result that does not fit is refused rather than cut or overrun.
    char small[8] = "stale";
    EXPECT_EQ(svc::FindUserDomain("MYDOMAIN\\someone", small, sizeof small), 0);
    EXPECT_STREQ(small, "");
}

TEST(GetAccountSid, KnownAndUnknownAccounts)
{
    wchar_t user[256];
    DWORD size = 256;
    ASSERT_TRUE(::GetUserNameW(user, &size));
    osl::HeapMem sid{svc::GetAccountSid(user)};
    ASSERT_TRUE(sid);
    EXPECT_TRUE(::IsValidSid(sid.get()));

    EXPECT_EQ(svc::GetAccountSid(L"lw-no-such-user-8d1f"), nullptr);
}
