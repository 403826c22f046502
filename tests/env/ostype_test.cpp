/*
 * Checks the two-way mapping between OS type numbers and their names. The fixture sets the user's
 * locale before each test, and names map back to their numbers for every type 0 to 23.
 */
#include "os/core/os_layer.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// os_get_os_type_from_str compares with os_stricmp, which needs the character state.
class OsTypeTest : public testing::Test {
protected:
    // A null from os_setlocale fails SetUp, so the test body does not run without the character
    // state.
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
    // Matching ignores case ("WINDOWS 2008" gives 22) but needs the whole name: "Windows 2008 R"
    // and unknown or empty names give 0.
    static const Case kCases[] = {
        {"linux", 11}, {"Windows 2008 R2", 23}, {"windows", 14}, {"WINDOWS 2008", 22},
        {"win32", 13}, {"Unknown", 0}, {"BeOS", 0}, {"", 0}, {"Windows 2008 R", 0},
    };
    for (const Case &c : kCases)
        EXPECT_EQ(os_get_os_type_from_str(c.name), c.type) << c.name;
    EXPECT_EQ(os_get_os_type_from_str(nullptr), 0u);
    // Type 0 round-trips too, because "Unknown" maps back to 0.
    for (unsigned t = 0; t < 24; ++t)
        EXPECT_EQ(os_get_os_type_from_str(os_get_os_str_from_type(t)), t) << "round trip";
}
