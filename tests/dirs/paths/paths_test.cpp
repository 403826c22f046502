#include "os/core/os_layer.h"
#include "os/core/win32.h"

#include "lwtemp.h"
#include "lwtest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string repeat(char c, size_t n) { return std::string(n, c); }

// n bytes of short valid components.
std::string components(size_t n)
{
    std::string s;
    while (s.size() < n)
        s += "abcdefg\\";
    return s.substr(0, n);
}

// A drive letter with no root directory on this system.
char missing_drive()
{
    for (char c = 'Q'; c <= 'Y'; ++c) {
        const char root[] = {c, ':', '\\', '\0'};
        if (::GetDriveTypeA(root) == DRIVE_NO_ROOT_DIR)
            return c;
    }
    return '\0';
}

struct NameCase {
    std::string name;
    std::string text;
    int dos, win32;   // os_is_valid_dos_clean_dir, os_is_valid_win32_clean_dir
};

TEST(CleanDir, OneComponent)
{
    const NameCase cases[] = {
        {"eight", "ABCDEFGH", 1, 1},
        {"nine", "ABCDEFGHI", 0, 1},
        {"eight dot three", "ABCDEFGH.TXT", 1, 1},
        {"dot after nine bytes", "ABCDEFGHI.TX", 0, 1},
        {"two dots", "A.B.C", 0, 1},
        {"ends in its dot", "ABC.", 0, 1},
        {"four after the dot", "A.BCDE", 0, 1},
        {"empty base", ".ABC", 1, 1},
        {"plus", "A+B", 0, 1},
        {"space", "a b.c", 0, 1},
        {"colon", "a:b", 0, 0},
        {"slash", "a/b", 0, 0},
        {"thirteen", "ABCDEFGHIJKLM", 0, 1},
        {"high bytes", "\xE9t\xE9", 1, 1},
        {"control", "a\x1F", 0, 0},
        {"256", repeat('n', 256), 0, 1},
        {"257", repeat('n', 257), 0, 0},
        {"empty", "", 0, 0},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(os_is_valid_dos_clean_dir(c.text.c_str()), c.dos);
        EXPECT_EQ(os_is_valid_win32_clean_dir(c.text.c_str()), c.win32);
    }
    EXPECT_EQ(os_is_valid_dos_clean_dir(nullptr), 0);
    EXPECT_EQ(os_is_valid_win32_clean_dir(nullptr), 0);
}

// A double-byte character counts two bytes and is never checked byte by byte: its trail
// byte may be 0x5C or 0x7C, which alone are refused.
TEST(CleanDir, DoubleByteCharacters)
{
    LW_REQUIRE_DBCS();
    LW_REQUIRE_ACP(932u);
    const NameCase cases[] = {
        {"trail backslash", "\x95\x5C", 1, 1},
        {"trail bar", "\x83\x7C", 1, 1},
        {"four characters", "\x95\x5C\x95\x5C\x95\x5C\x95\x5C", 1, 1},
        {"nine bytes", "A\x95\x5C\x95\x5C\x95\x5C\x95\x5C", 0, 1},
        {"after the dot", "A.\x95\x5C", 1, 1},
        {"two after the dot", "A.\x95\x5C\x95\x5C", 0, 1},
        {"256 bytes", repeat('n', 254) + "\x95\x5C", 0, 1},
        {"257 bytes", repeat('n', 255) + "\x95\x5C", 0, 0},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(os_is_valid_dos_clean_dir(c.text.c_str()), c.dos);
        EXPECT_EQ(os_is_valid_win32_clean_dir(c.text.c_str()), c.win32);
    }
}

TEST(DirName, WholePaths)
{
    const char q = missing_drive();
    ASSERT_NE(q, '\0');
    const std::string no_drive = std::string(1, q) + ":\\x";
    const NameCase cases[] = {
        {"drive and spaces", "C:\\Program Files\\x", 0, 1},
        {"drive root alone", "C:\\", 0, 0},
        {"unc", "\\\\server\\share", 1, 1},
        {"unc root alone", "\\\\", 0, 0},
        {"missing drive", no_drive, 0, 0},
        {"relative", "a\\b", 1, 1},
        {"bare drive", "C:", 0, 0},
        {"runs of separators", "C:\\a\\\\b\\", 1, 1},
        {"long dos component", "C:\\LONGNAME1\\X", 0, 1},
        {"dos names", "C:\\DOS\\X.TXT", 1, 1},
        {"lower-case drive", "c:\\dos", 1, 1},
        {"slash in component", "C:\\a/b", 0, 0},
        {"long component", "C:\\" + repeat('n', 257), 0, 0},
        {"2047 bytes after the prefix", "C:\\" + components(2047), 1, 1},
        {"2048 bytes after the prefix", "C:\\" + components(2048), 0, 0},
        {"empty", "", 0, 0},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(os_is_valid_dos_dir_name(c.text.c_str()), c.dos);
        EXPECT_EQ(os_is_valid_win32_dir_name(c.text.c_str()), c.win32);
        EXPECT_EQ(os_is_valid_dir_name(c.text.c_str()), c.win32);
        EXPECT_EQ(os_is_valid_unix_dir_name(c.text.c_str()), 1);
    }
    EXPECT_EQ(os_is_valid_dos_dir_name(nullptr), 0);
    EXPECT_EQ(os_is_valid_win32_dir_name(nullptr), 0);
    EXPECT_EQ(os_is_valid_unix_dir_name(nullptr), 1);
}

// Components are split at separators only: a trail byte 0x5C splits nothing.
TEST(DirName, TrailByteIsNoSeparator)
{
    LW_REQUIRE_DBCS();
    LW_REQUIRE_ACP(932u);
    EXPECT_EQ(os_is_valid_win32_dir_name("C:\\\x95\x5C\\\x95\x5C" "b"), 1);
    // Byte by byte, "A\x95\x5C" would be a component "A\x95" and a component "A...".
    EXPECT_EQ(os_is_valid_dos_dir_name("C:\\ABCDEFG\x95\x5C" "ABCDEF"), 0);
    EXPECT_EQ(os_is_valid_dos_dir_name("C:\\ABCDEF\x95\x5C\\X.TXT"), 1);
}

TEST(PathForms, AbsoluteAndUnc)
{
    struct Case {
        const char *path;
        int absolute, unc;
    };
    const Case cases[] = {
        {"\\\\x", 1, 1}, {"\\x", 0, 0}, {"c:", 1, 0}, {"C:\\dir", 1, 0}, {"1:", 0, 0},
        {"c", 0, 0}, {"", 0, 0}, {"dir\\x", 0, 0}, {":\\", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(os_is_absolute_path_name(c.path), c.absolute);
        EXPECT_EQ(os_is_unc_path(c.path), c.unc);
    }
    EXPECT_EQ(os_is_absolute_path_name(nullptr), 0);
    EXPECT_EQ(os_is_unc_path(nullptr), 0);
}

TEST(FullPath, AgainstTheWorkingDirectory)
{
    lwtest::TempDir tmp;
    ASSERT_TRUE(tmp.ok());
    char saved[MAX_PATH];
    ::GetCurrentDirectoryA(MAX_PATH, saved);
    ASSERT_TRUE(::SetCurrentDirectoryA(tmp.path().c_str()));

    char out[2048];
    const std::string expected = tmp / "a\\c";
    const char *got = os_full_path(out, "a\\b\\..\\c", sizeof out);
    const bool fits_exactly = os_full_path(out, "a\\c", static_cast<int>(expected.size() + 1)) != nullptr;
    const bool one_short = os_full_path(out, "a\\c", static_cast<int>(expected.size())) != nullptr;
    ::SetCurrentDirectoryA(saved);

    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got, out);
    EXPECT_EQ(std::string(got), expected);
    EXPECT_TRUE(fits_exactly);
    EXPECT_FALSE(one_short);
    EXPECT_EQ(os_full_path(nullptr, "a", 100), nullptr);
    EXPECT_EQ(os_full_path(out, "a", 0), nullptr);
}

struct SplitCase {
    const char *name;
    const char *path;
    const char *drive, *dir, *fname, *ext;
    unsigned acp;   // 0: any code page
};

const SplitCase kSplitCases[] = {
    {"Full", "C:\\a\\b.c.d", "C:", "\\a\\", "b.c", ".d", 0},
    {"NoDrive", "\\a\\b", "", "\\a\\", "b", "", 0},
    {"NoDir", "C:b.txt", "C:", "", "b", ".txt", 0},
    {"FileOnly", "name", "", "", "name", "", 0},
    {"DirOnly", "C:\\a\\", "C:", "\\a\\", "", "", 0},
    {"DotFile", "\\a\\.cfg", "", "\\a\\", "", ".cfg", 0},
    {"DotInDir", "a.b\\c", "", "a.b\\", "c", "", 0},
    {"Unc", "\\\\srv\\share\\f.x", "", "\\\\srv\\share\\", "f", ".x", 0},
    {"Empty", "", "", "", "", "", 0},
    // "\x95\x5C" is one code page 932 character whose trail byte is 0x5C.
    {"TrailByteInDir", "C:\\\x95\x5C" "a\\f.txt", "C:", "\\\x95\x5C" "a\\", "f", ".txt", 932},
    {"TrailByteInName", "C:\\d\\\x95\x5C.txt", "C:", "\\d\\", "\x95\x5C", ".txt", 932},
    {"TrailByteAtEnd", "d\\x\x95\x5C", "", "d\\", "x\x95\x5C", "", 932},
};

class SplitPath : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitPath, Parts)
{
    const SplitCase &c = GetParam();
    if (c.acp != 0)
        LW_REQUIRE_ACP(c.acp);
    char drive[3], dir[256], fname[256], ext[256];
    ASSERT_EQ(os_split_path(c.path, drive, dir, fname, ext), OS_RC_SUCCESS);
    EXPECT_STREQ(drive, c.drive);
    EXPECT_STREQ(dir, c.dir);
    EXPECT_STREQ(fname, c.fname);
    EXPECT_STREQ(ext, c.ext);
    // Parts not wanted are skipped; the others are the same.
    char only_ext[256];
    ASSERT_EQ(os_split_path(c.path, nullptr, nullptr, nullptr, only_ext), OS_RC_SUCCESS);
    EXPECT_STREQ(only_ext, c.ext);
}

INSTANTIATE_TEST_SUITE_P(Paths, SplitPath, testing::ValuesIn(kSplitCases),
                         [](const testing::TestParamInfo<SplitCase> &i) { return std::string(i.param.name); });

// A lead byte before a byte that cannot be its trail byte, or before the terminator (code
// page 932). The path functions read such a broken pair as os_reverse_find does: the lead
// byte takes the byte after it unless that is the terminator. The system reads names the
// same way (Wine creates "ab\x81.txt" as a file "ab", U+30FB, "txt" with no extension),
// so a dot or separator swallowed by a lead byte is not one.
struct BrokenPairCase {
    const char *name;
    const char *path;
    int dot, separator;             // os_reverse_find of '.' and of '\'
    const char *dir, *fname, *ext;  // os_split_path (none of these has a drive)
    const char *dir_name;           // os_get_dir_name; null: no directory part
    const char *file_name;          // os_extract_file_name
};

const BrokenPairCase kBrokenPairs[] = {
    {"LeadBeforeDot", "ab\x81.txt", -1, -1, "", "ab\x81.txt", "", nullptr, "ab\x81.txt"},
    {"LeadBeforeDotInName", "d\\ab\x81.txt", -1, 1, "d\\", "ab\x81.txt", "", "d", "ab\x81.txt"},
    {"DotAfterThePair", "a\x81..b", 3, -1, "", "a\x81.", ".b", nullptr, "a\x81..b"},
    {"PairInDirectory", "\x81.d\\f.e", 5, 3, "\x81.d\\", "f", ".e", "\x81.d", "f.e"},
    {"LeadBeforeColon", "\x81:x.y", 3, -1, "", "\x81:x", ".y", nullptr, "\x81:x.y"},
    {"LeadAtEnd", "d\\x.t\x81", 3, 1, "d\\", "x", ".t\x81", "d", "x.t\x81"},
    {"LeadAtEndAfterSeparator", "d\\\x81", -1, 1, "d\\", "\x81", "", "d", "\x81"},
};

class BrokenPair : public testing::TestWithParam<BrokenPairCase> {};

TEST_P(BrokenPair, SplitAndSearchAgree)
{
    if (lwtest::system_acp() != 932)
        GTEST_SKIP() << "needs code page 932";
    const BrokenPairCase &c = GetParam();
    EXPECT_EQ(os_reverse_find(c.path, '.'), c.dot);
    EXPECT_EQ(os_reverse_find(c.path, '\\'), c.separator);

    char drive[3], dir[256], fname[256], ext[256];
    ASSERT_EQ(os_split_path(c.path, drive, dir, fname, ext), OS_RC_SUCCESS);
    EXPECT_STREQ(drive, "");
    EXPECT_STREQ(dir, c.dir);
    EXPECT_STREQ(fname, c.fname);
    EXPECT_STREQ(ext, c.ext);

    char out[256];
    const char *dir_name = os_get_dir_name(c.path, out);
    if (c.dir_name == nullptr)
        EXPECT_EQ(dir_name, nullptr);
    else
        EXPECT_STREQ(dir_name, c.dir_name);
    const char *file_name = os_extract_file_name(c.path);
    ASSERT_NE(file_name, nullptr);
    EXPECT_STREQ(file_name, c.file_name);
}

INSTANTIATE_TEST_SUITE_P(Paths, BrokenPair, testing::ValuesIn(kBrokenPairs),
                         [](const testing::TestParamInfo<BrokenPairCase> &i) { return std::string(i.param.name); });

// The name checks read the pair the same way: what follows a lead byte is not checked.
TEST(BrokenPairNames, CheckedAsOneCharacter)
{
    if (lwtest::system_acp() != 932)
        GTEST_SKIP() << "needs code page 932";
    EXPECT_EQ(os_is_valid_win32_clean_dir("a\x81:b"), 1);
    EXPECT_EQ(os_is_valid_win32_clean_dir("a:b"), 0);
    EXPECT_EQ(os_is_valid_dos_clean_dir("A\x81.BCDE"), 1) << "no dot: seven bytes of base";
    EXPECT_EQ(os_is_valid_dos_clean_dir("A.BCDE"), 0);
    EXPECT_EQ(os_is_valid_win32_dir_name("d\\a\x81:b\\c"), 1);
}

TEST(SplitPathArgs, NullAndOversizedParts)
{
    char drive[3] = "x", dir[256] = "x", fname[256] = "x", ext[256] = "x";
    EXPECT_EQ(os_split_path(nullptr, drive, dir, fname, ext), OS_RC_NULL_ARG);
    EXPECT_STREQ(drive, "");
    EXPECT_STREQ(ext, "");

    // A directory part of 256 bytes does not fit the 256-byte buffer with its terminator.
    const std::string long_dir = "C:\\" + std::string(254, 'd') + "\\f.txt";
    EXPECT_EQ(os_split_path(long_dir.c_str(), drive, dir, fname, ext), OS_RC_BUFFER_TOO_SMALL);
    EXPECT_STREQ(dir, "");
    EXPECT_STREQ(fname, "");
    // Without a buffer for the directory, the other parts are given.
    EXPECT_EQ(os_split_path(long_dir.c_str(), drive, nullptr, fname, ext), OS_RC_SUCCESS);
    EXPECT_STREQ(fname, "f");
    const std::string fitting_dir = "C:\\" + std::string(253, 'd') + "\\f.txt";
    EXPECT_EQ(os_split_path(fitting_dir.c_str(), drive, dir, fname, ext), OS_RC_SUCCESS);
    EXPECT_EQ(std::strlen(dir), 255u);
}

// This Wine prefix has fixed drives C: and Z: and no CD-ROM or network drive, which it
// cannot make at run time; those types are left to the system's answer.
TEST(Drives, Types)
{
    const char q = missing_drive();
    ASSERT_NE(q, '\0');
    EXPECT_EQ(os_is_drive('c'), 1);
    EXPECT_EQ(os_is_drive('C'), 1);
    EXPECT_EQ(os_is_drive(0x100 + 'c'), 1) << "only the low 8 bits count";
    EXPECT_EQ(os_is_drive('1'), 0);
    EXPECT_EQ(os_is_drive(':'), 0);
    EXPECT_EQ(os_is_drive(q), 0);

    EXPECT_EQ(os_get_drive_type("C:\\dir"), DRIVE_FIXED);
    EXPECT_EQ(os_get_drive_type("c"), DRIVE_FIXED) << "only the first byte counts";
    EXPECT_EQ(os_get_drive_type(std::string(1, q).c_str()), DRIVE_NO_ROOT_DIR);
    EXPECT_EQ(os_is_network_path("C:\\dir"), 0);
    EXPECT_EQ(os_is_network_path("\\\\srv\\share"), 0) << "a UNC path is not taken for remote";
}

} // namespace
