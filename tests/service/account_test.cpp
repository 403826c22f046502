/*
 * Tests GetCurrentUserAndDomain and SetUserRight against the account that runs the tests.
 * current_account turns a failed call into an empty string, so each test first asserts that the
 * name was found.
 */
#include "service/launch_service.h"

#include "lwtest.h"

#include "os/core/win32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string current_account()
{
    char name[600];
    // A return of 0 means success; anything else yields an empty string.
    return GetCurrentUserAndDomain(name, sizeof name) == 0 ? std::string(name) : std::string();
}

} // namespace

TEST(GetCurrentUserAndDomain, NamesTheProcessAccount)
{
    const std::string account = current_account();
    ASSERT_FALSE(account.empty());
    const std::size_t sep = account.find('\\');
    ASSERT_NE(sep, std::string::npos);
    // The part after the backslash must be the bare user name.
    EXPECT_EQ(account.substr(sep + 1), lwtest::current_user());
}

TEST(GetCurrentUserAndDomain, ExactFitAndOneByteShort)
{
    const std::string account = current_account();
    ASSERT_FALSE(account.empty());
    // The name's length plus one byte for its terminator.
    const unsigned exact = static_cast<unsigned>(account.size() + 1);

    char out[600];
    ASSERT_EQ(GetCurrentUserAndDomain(out, exact), 0);
    EXPECT_EQ(account, out);

    // Filled with '#' so the check below can see that a refused call still writes an empty string.
    std::memset(out, '#', sizeof out);
    ::SetLastError(0);
    // One byte short: -1 with ERROR_INSUFFICIENT_BUFFER, and not a cut-down name.
    EXPECT_EQ(GetCurrentUserAndDomain(out, exact - 1), -1);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_STREQ(out, "");
}

TEST(SetUserRight, RefusesWhatItCannotGrant)
{
    const std::string too_long(256, 'u');
    struct Case {
        const char *name;
        const char *user;
        const char *right;
    };
    const Case cases[] = {
        {"null user", nullptr, "SeServiceLogonRight"},
        {"null right", "someone", nullptr},
        {"unknown user", "lw-no-such-user-8d1f", "SeServiceLogonRight"},
        {"name over 255 characters", too_long.c_str(), "SeServiceLogonRight"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case must be refused with -1; the second argument is left null throughout.
        EXPECT_EQ(SetUserRight(c.user, nullptr, c.right), -1);
    }
}

// Wine's security authority accepts a grant but cannot report rights back, so the
// observable result is the call's own.
TEST(SetUserRight, GrantsToTheCurrentUserOnThisMachine)
{
    EXPECT_EQ(SetUserRight(lwtest::current_user().c_str(), nullptr, "SeServiceLogonRight"), 0);
    // The domain-qualified name is accepted as well as the bare one.
    EXPECT_EQ(SetUserRight(current_account().c_str(), nullptr, "SeInteractiveLogonRight"), 0);
}
