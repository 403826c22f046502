/*
 * Checks os_is_sub_type against a fixed table of type and family pairs, then checks the running
 * system's detected type and version text against what GetVersionExA reports.
 */
#include "os/core/os_layer.h"
#include "os/core/win32.h"

#include <gtest/gtest.h>

#include <cstdio>

TEST(OsType, SubTypes)
{
    struct Case {
        unsigned type;
        unsigned family;
        int expected;
    };
    // Pairs are tried in both orders, e.g. {12, 11} gives 0 while {11, 12} gives 1, so the
    // relation is not symmetric.
    static const Case kCases[] = {
        {11, 12, 1}, {12, 11, 0}, {21, 13, 1}, {21, 14, 1}, {21, 15, 1}, {1, 13, 0},
        {1, 14, 1},  {4, 15, 1},  {0, 15, 0},  {5, 12, 1},  {4, 12, 0},  {13, 14, 1},
        {14, 13, 0}, {12, 15, 1}, {12, 12, 1}, {3, 0, 0},   {24, 15, 0}, {3, 24, 0},
        {2, 13, 1},  {23, 12, 0},
    };
    for (const Case &c : kCases)
        EXPECT_EQ(os_is_sub_type(c.type, c.family), c.expected) << c.type << " in " << c.family;
    // Each type from 1 to 23 counts as a sub type of itself.
    for (unsigned t = 1; t < 24; ++t)
        EXPECT_EQ(os_is_sub_type(t, t), 1) << t;
}

// Once against the real system: the detected type and text follow GetVersionExA.
TEST(OsType, CurrentSystem)
{
    OSVERSIONINFOEXA info{};
    info.dwOSVersionInfoSize = sizeof info;
    // The extended structure is cast to the basic one; the size field tells the call which form it
    // fills.
    ASSERT_TRUE(::GetVersionExA(reinterpret_cast<OSVERSIONINFOA *>(&info)));
    char text[32];
    // Text is major.minor, e.g. "6.1".
    std::snprintf(text, sizeof text, "%lu.%lu", info.dwMajorVersion, info.dwMinorVersion);

    const unsigned type = os_get_current_os_type();
    EXPECT_EQ(os_is_sub_type(type, OS_TYPE_WIN32), 1);
    EXPECT_STREQ(os_get_current_os_version(), text);
    // Only versions 6.1 and later have a fixed expected type here; earlier systems are checked
    // only for being a sub type of OS_TYPE_WIN32.
    if (info.dwMajorVersion == 6 && info.dwMinorVersion == 1) {
        EXPECT_EQ(type, info.wProductType == VER_NT_WORKSTATION ? 21u : 23u);
    } else if (info.dwMajorVersion > 6 || (info.dwMajorVersion == 6 && info.dwMinorVersion > 1)) {
        EXPECT_EQ(type, 13u);
    }
    // A second call must return the same type.
    EXPECT_EQ(os_get_current_os_type(), type) << "decided once";
}
