/*
 * Checks osl::dirs::stat_path, which turns a directory path into the string handed to the
 * runtime's status query. A bare drive or a share root gains a trailing separator; otherwise one
 * trailing separator is dropped. Rows tied to code page 932 check that a trail byte 0x5C is read
 * as part of its character.
 */
#include "os/core/os_layer.h"
#include "os/dirs/paths/status.h"

#include "lwtest.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

struct Case {
    const char *name;
    const char *path;
    const char *asked;   // what the runtime's status query gets
    unsigned acp;        // 0: any code page
};

// For example "C:\\dir\\\\" loses only its last separator, giving "C:\\dir\\", and a server with
// no share is left as is.
const Case kCases[] = {
    {"BareDrive", "C:", "C:\\", 0},
    {"DriveRoot", "C:\\", "C:\\", 0},
    {"TrailingSeparator", "C:\\dir\\", "C:\\dir", 0},
    {"OnlyOneSeparatorGoes", "C:\\dir\\\\", "C:\\dir\\", 0},
    {"Plain", "C:\\dir", "C:\\dir", 0},
    {"Relative", "dir\\", "dir", 0},
    {"RelativeDrive", "C:dir\\", "C:dir", 0},
    {"ShareRoot", "\\\\srv\\share", "\\\\srv\\share\\", 0},
    {"ShareRootWithSeparator", "\\\\srv\\share\\", "\\\\srv\\share\\", 0},
    {"BelowShare", "\\\\srv\\share\\sub\\", "\\\\srv\\share\\sub", 0},
    {"ServerOnly", "\\\\srv", "\\\\srv", 0},
    {"OneLeadingSeparator", "\\dir\\", "\\dir", 0},
    // "\x95\x5C" is one character whose trail byte is 0x5C.
    {"TrailByteIsNoSeparator", "C:\\\x95\x5C", "C:\\\x95\x5C", 932},
    {"TrailByteThenSeparator", "C:\\\x95\x5C\\", "C:\\\x95\x5C", 932},
    {"ShareNameEndsInTrailByte", "\\\\srv\\\x95\x5C", "\\\\srv\\\x95\x5C\\", 932},
    {"ServerNameEndsInTrailByte", "\\\\\x95\x5C" "a", "\\\\\x95\x5C" "a", 932},
};

class StatPath : public testing::TestWithParam<Case> {
protected:
    // The empty locale name selects the system default, so double-byte characters are read as the
    // system reads them.
    void SetUp() override { ASSERT_NE(os_setlocale(LC_ALL, ""), nullptr); }
};

TEST_P(StatPath, AsksTheRuntimeAbout)
{
    const Case &c = GetParam();
    if (c.acp != 0)
        LW_REQUIRE_ACP(c.acp);
    EXPECT_EQ(osl::dirs::stat_path(c.path), c.asked);
}

INSTANTIATE_TEST_SUITE_P(Paths, StatPath, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

} // namespace
