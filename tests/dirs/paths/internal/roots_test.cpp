#include "os/core/os_layer.h"
#include "os/dirs/paths/roots.h"

#include "lwtest.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// Every spelling of a root the tree operations must refuse, and the nearest spellings that
// name a directory below one. Shares and devices are judged by their spelling alone, so
// these rows need no share or device to exist.
struct Case {
    const char *name;
    const char *path;
    bool root;
};

const Case kCases[] = {
    {"DriveRoot", "C:\\", true},
    {"DriveRootForwardSlash", "C:/", true},
    {"DriveName", "C:", true},
    {"DriveNameDot", "C:.", true},
    {"DriveNameDotDot", "C:..", true},
    {"DriveNameLowerCase", "c:", true},
    {"DriveRootDoubled", "C:\\\\", true},
    {"DriveRootDotDot", "C:\\x\\..", true},
    {"DriveRootDotDotTwice", "C:\\x\\y\\..\\..\\.", true},
    {"DriveRootTrailingDots", "C:\\...", true},
    {"DriveRootTrailingSpace", "C:\\. ", true},
    {"CurrentDriveRoot", "\\", true},
    {"CurrentDriveRootSlash", "/", true},
    {"ShareRoot", "\\\\server\\share", true},
    {"ShareRootSeparator", "\\\\server\\share\\", true},
    {"ShareRootSlashes", "//server/share/", true},
    {"ShareRootDot", "\\\\server\\share\\.", true},
    {"ShareRootDotDot", "\\\\server\\share\\x\\..", true},
    {"ServerOnly", "\\\\server", true},
    {"Verbatim", "\\\\?\\C:\\", true},
    {"VerbatimNoSeparator", "\\\\?\\C:", true},
    {"Device", "\\\\.\\C:\\", true},
    {"DeviceNoSeparator", "\\\\.\\C:", true},
    {"VerbatimUnc", "\\\\?\\UNC\\host\\share\\", true},
    {"VerbatimUncLowerCase", "\\\\?\\unc\\host\\share", true},
    {"VerbatimUncHostOnly", "\\\\?\\UNC\\host", true},
    {"GlobalRootVolume", "\\\\?\\GLOBALROOT\\Device\\HarddiskVolume1\\", true},
    {"Volume", "\\\\?\\Volume{00000000-0000-0000-0000-000000000000}\\", true},
    {"PhysicalDrive", "\\\\.\\PhysicalDrive0", true},
    {"NativeDrive", "\\??\\C:\\", true},
    {"PrefixOnly", "\\\\?\\", true},
    {"BelowDriveRoot", "C:\\x", false},
    {"BelowDriveRootSlash", "C:/x/", false},
    {"BelowShareRoot", "\\\\server\\share\\x", false},
    {"BelowVerbatimDrive", "\\\\?\\C:\\x", false},
    {"BelowDeviceDrive", "\\\\.\\C:\\x", false},
    {"BelowVerbatimUnc", "\\\\?\\UNC\\host\\share\\x", false},
    {"BelowGlobalRootVolume", "\\\\?\\GLOBALROOT\\Device\\HarddiskVolume1\\x", false},
    {"BelowVolume", "\\\\?\\Volume{00000000-0000-0000-0000-000000000000}\\x", false},
    {"BelowNativeDrive", "\\??\\C:\\x", false},
    {"DotDotStaysBelow", "C:\\x\\y\\..", false},
};

class Roots : public testing::TestWithParam<Case> {};

TEST_P(Roots, Spelling)
{
    EXPECT_EQ(osl::dirs::names_root(GetParam().path), GetParam().root) << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(All, Roots, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

// A drive-relative name with a component is judged where the system puts it.
TEST(RootsResolved, DriveRelativeNameBelowTheWorkingDirectory)
{
    EXPECT_FALSE(osl::dirs::names_root("C:x"));
    EXPECT_FALSE(osl::dirs::names_root(""));
    EXPECT_FALSE(osl::dirs::names_root(nullptr));
}

// A trail byte 0x5C is part of its character, never a separator that would end the path
// at the drive.
TEST(RootsDoubleByte, TrailByteIsNoSeparator)
{
    LW_REQUIRE_ACP(932);
    ASSERT_NE(os_setlocale(LC_ALL, ""), nullptr);
    EXPECT_FALSE(osl::dirs::names_root("C:\\\x95\x5C"));
    EXPECT_FALSE(osl::dirs::names_root("\\\\server\\share\\\x95\x5C"));
}

// Wine makes no reparse points, so the tag rule is shown here: only name surrogates are
// links; a directory with any other reparse point is a directory to empty.
TEST(LinkEntries, OnlyNameSurrogates)
{
    constexpr DWORD kDirReparse = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    EXPECT_TRUE(osl::dirs::is_link_entry(kDirReparse, IO_REPARSE_TAG_MOUNT_POINT));
    EXPECT_TRUE(osl::dirs::is_link_entry(kDirReparse, IO_REPARSE_TAG_SYMLINK));
    EXPECT_TRUE(osl::dirs::is_link_entry(FILE_ATTRIBUTE_REPARSE_POINT, IO_REPARSE_TAG_SYMLINK));
    EXPECT_FALSE(osl::dirs::is_link_entry(kDirReparse, 0x9000001AUL));   // cloud placeholder
    EXPECT_FALSE(osl::dirs::is_link_entry(kDirReparse, 0x80000013UL));   // deduplicated
    EXPECT_FALSE(osl::dirs::is_link_entry(kDirReparse, 0x8000001BUL));   // app execution alias
    EXPECT_FALSE(osl::dirs::is_link_entry(FILE_ATTRIBUTE_DIRECTORY, IO_REPARSE_TAG_MOUNT_POINT));
}

} // namespace
