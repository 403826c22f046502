#include "os/core/os_layer.h"
#include "os/core/win32.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

namespace {

// os_get_os_type_from_str compares with os_stricmp, which needs the character state.
class OsTypeTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(os_setlocale(LC_ALL, ""), nullptr); }
};

} // namespace

TEST_F(OsTypeTest, NamesAndTypes)
{
    EXPECT_STREQ(os_get_os_str_from_type(0), "Unknown");
    EXPECT_STREQ(os_get_os_str_from_type(12), "UNIX");
    EXPECT_STREQ(os_get_os_str_from_type(23), "Windows 2008 R2");
    EXPECT_EQ(os_get_os_str_from_type(24), nullptr);
    EXPECT_EQ(os_get_os_str_from_type(static_cast<unsigned>(-1)), nullptr);

    struct Case {
        const char *name;
        unsigned type;
    };
    static const Case kCases[] = {
        {"linux", 11}, {"Windows 2008 R2", 23}, {"windows", 14}, {"WINDOWS 2008", 22},
        {"win32", 13}, {"Unknown", 0}, {"BeOS", 0}, {"", 0}, {"Windows 2008 R", 0},
    };
    for (const Case &c : kCases)
        EXPECT_EQ(os_get_os_type_from_str(c.name), c.type) << c.name;
    EXPECT_EQ(os_get_os_type_from_str(nullptr), 0u);
    for (unsigned t = 0; t < 24; ++t)
        EXPECT_EQ(os_get_os_type_from_str(os_get_os_str_from_type(t)), t) << "round trip";
}

TEST(OsType, SubTypes)
{
    struct Case {
        unsigned type;
        unsigned family;
        int expected;
    };
    static const Case kCases[] = {
        {11, 12, 1}, {12, 11, 0}, {21, 13, 1}, {21, 14, 1}, {21, 15, 1}, {1, 13, 0},
        {1, 14, 1},  {4, 15, 1},  {0, 15, 0},  {5, 12, 1},  {4, 12, 0},  {13, 14, 1},
        {14, 13, 0}, {12, 15, 1}, {12, 12, 1}, {3, 0, 0},   {24, 15, 0}, {3, 24, 0},
        {2, 13, 1},  {23, 12, 0},
    };
    for (const Case &c : kCases)
        EXPECT_EQ(os_is_sub_type(c.type, c.family), c.expected) << c.type << " in " << c.family;
    for (unsigned t = 1; t < 24; ++t)
        EXPECT_EQ(os_is_sub_type(t, t), 1) << t;
}

// Once against the real system: the detected type and text follow GetVersionExA.
TEST(OsType, CurrentSystem)
{
    OSVERSIONINFOEXA info{};
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(::GetVersionExA(reinterpret_cast<OSVERSIONINFOA *>(&info)));
    char text[32];
    std::snprintf(text, sizeof text, "%lu.%lu", info.dwMajorVersion, info.dwMinorVersion);

    const unsigned type = os_get_current_os_type();
    EXPECT_EQ(os_is_sub_type(type, OS_TYPE_WIN32), 1);
    EXPECT_STREQ(os_get_current_os_version(), text);
    if (info.dwMajorVersion == 6 && info.dwMinorVersion == 1) {
        EXPECT_EQ(type, info.wProductType == VER_NT_WORKSTATION ? 21u : 23u);
    } else if (info.dwMajorVersion > 6 || (info.dwMajorVersion == 6 && info.dwMinorVersion > 1)) {
        EXPECT_EQ(type, 13u);
    }
    EXPECT_EQ(os_get_current_os_type(), type) << "decided once";
}
