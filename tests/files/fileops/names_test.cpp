/*
 * Checks the name utilities of the OS layer: splitting a path into its directory and file name,
 * the same split under a given operating system type, queries for the directory and file name of
 * the layer's module or of a named loaded module, and getting and setting the working directory.
 * Path cases come from a table, some limited to code page 932 because their names hold a
 * double-byte character with a 0x5C trail byte. The SetWorkingDir fixture saves the process's
 * working directory before each test and puts it back after, since every test there changes it.
 */
#include "os/core/os_layer.h"
#include "os/core/win32.h"

#include "lwtemp.h"
#include "lwtest.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

namespace {

// One path with the directory part expected in the output buffer and the file name expected as a
// pointer into the path.
struct DirCase {
    const char *name;
    const char *path;
    const char *dir;    // null: no directory part
    const char *file;   // null: no file name
    unsigned acp;       // 0: any code page
};

// "\x95\x5C" is one code page 932 character whose trail byte is 0x5C.
const DirCase kDirCases[] = {
    {"DriveRoot", "C:\\file.txt", "C:\\", "file.txt", 0},
    {"Nested", "dir\\sub\\file", "dir\\sub", "file", 0},
    {"NoSeparator", "file.txt", nullptr, "file.txt", 0},
    {"LeadingSeparator", "\\file", "", "file", 0},
    {"TrailingSeparator", "C:\\dir\\", "C:\\dir", nullptr, 0},
    {"DriveRootOnly", "C:\\", "C:\\", nullptr, 0},
    {"SlashIsNoSeparator", "a/b", nullptr, "a/b", 0},
    {"Unc", "\\\\srv\\share\\f", "\\\\srv\\share", "f", 0},
    {"Empty", "", nullptr, "", 0},
    {"TrailByteInName", "C:\\d\\\x95\x5C" "b.txt", "C:\\d", "\x95\x5C" "b.txt", 932},
    {"TrailByteEndsDir", "C:\\d\x95\x5C\\f", "C:\\d\x95\x5C", "f", 932},
    {"TrailByteAtEnd", "C:\\d\\x\x95\x5C", "C:\\d", "x\x95\x5C", 932},
    {"OnlyTrailByte", "\x95\x5C", nullptr, "\x95\x5C", 932},
};

// An empty fixture that only carries the table's cases into the parameterized test.
class DirName : public testing::TestWithParam<DirCase> {};

TEST_P(DirName, SplitsAtTheLastSeparator)
{
    const DirCase &c = GetParam();
    if (c.acp != 0 && lwtest::system_acp() != c.acp)
        GTEST_SKIP() << "needs code page " << c.acp;
    char out[2048];
    // Filling the buffer with 'x' makes a missing terminator or a stale byte show in the
    // comparison.
    std::memset(out, 'x', sizeof out);
    const char *dir = os_get_dir_name(c.path, out);
    // With no directory part the call returns null, yet the buffer still holds a copy of the whole
    // path.
    if (c.dir == nullptr) {
        EXPECT_EQ(dir, nullptr);
        EXPECT_STREQ(out, c.path) << "out holds the copy";
    } else {
        EXPECT_EQ(dir, out);
        EXPECT_STREQ(out, c.dir);
    }
    const char *file = os_extract_file_name(c.path);
    if (c.file == nullptr) {
        EXPECT_EQ(file, nullptr);
    } else {
        ASSERT_NE(file, nullptr);
        EXPECT_STREQ(file, c.file);
        // The file name is a pointer into the given path, not a copy, so it must lie within the
        // path up to its terminator.
        EXPECT_TRUE(file >= c.path && file <= c.path + std::strlen(c.path)) << "points into path";
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, DirName, testing::ValuesIn(kDirCases),
                         [](const testing::TestParamInfo<DirCase> &i) { return std::string(i.param.name); });

TEST(DirNameArgs, NullsAndInPlace)
{
    char out[16];
    EXPECT_EQ(os_get_dir_name(nullptr, out), nullptr);
    // A null path or a null output is refused with null.
    EXPECT_EQ(os_get_dir_name("a\\b", nullptr), nullptr);
    EXPECT_EQ(os_extract_file_name(nullptr), nullptr);
    char path[] = "a\\b\\c";
    // The output may be the path's own buffer; the split then happens in place.
    EXPECT_STREQ(os_get_dir_name(path, path), "a\\b");
}

std::string exe_path()
{
    char buf[2048];
    ::GetModuleFileNameA(nullptr, buf, sizeof buf);
    return buf;
}

std::string dir_of(const std::string &path)
{
    // Cuts at the last backslash, dropping the backslash and the name after it.
    return path.substr(0, path.rfind('\\'));
}

std::string module_path(const char *module)
{
    char buf[2048];
    ::GetModuleFileNameA(::GetModuleHandleA(module), buf, sizeof buf);
    return buf;
}

// No module "yosifs32.dll" is loaded in a test program: the layer's module name falls back
// to the executable.
TEST(ModuleNames, DefaultNameFallsBackToTheExecutable)
{
    char out[2048];
    EXPECT_EQ(os_get_module_dir_name(out), out);
    EXPECT_EQ(std::string(out), dir_of(exe_path()));
    EXPECT_EQ(os_get_module_file_name(out, 1), out);
    EXPECT_EQ(std::string(out), exe_path());
    const char *file = os_get_module_file_name(out, 0);
    ASSERT_NE(file, nullptr);
    // The test executable's own file name, given by a query with the second argument 0.
    EXPECT_STREQ(file, "files_tests.exe");
    EXPECT_EQ(os_get_module_dir_name(nullptr), nullptr);
    EXPECT_EQ(os_get_module_file_name(nullptr, 1), nullptr);
}

TEST(ModuleNames, LoadedModules)
{
    char out[2048];
    // The DLL itself, and a system DLL in another directory.
    ASSERT_EQ(os_get_my_module_dir_name("launchwick.dll", out, sizeof out), 0);
    EXPECT_EQ(std::string(out), dir_of(module_path("launchwick.dll")));
    ASSERT_EQ(os_get_my_module_dir_name("kernel32.dll", out, sizeof out), 0);
    char system_dir[MAX_PATH];
    ::GetSystemDirectoryA(system_dir, MAX_PATH);
    EXPECT_EQ(::lstrcmpiA(out, system_dir), 0) << out;
    // The executable, by a null name or by a name that is not loaded.
    ASSERT_EQ(os_get_my_module_dir_name(nullptr, out, sizeof out), 0);
    EXPECT_EQ(std::string(out), dir_of(exe_path()));
    ASSERT_EQ(os_get_my_module_dir_name("not-loaded-here.dll", out, sizeof out), 0);
    EXPECT_EQ(std::string(out), dir_of(exe_path()));
}

TEST(ModuleNames, OutputLength)
{
    const std::string path = module_path("launchwick.dll");
    // The size must hold the module's full path and its terminator, though the directory written
    // is shorter: one byte less is refused with -1, as are a null buffer and a size of 0.
    const int exact = static_cast<int>(path.size()) + 1;
    char out[2048];
    EXPECT_EQ(os_get_my_module_dir_name("launchwick.dll", out, exact), 0);
    EXPECT_EQ(os_get_my_module_dir_name("launchwick.dll", out, exact - 1), -1);
    EXPECT_EQ(os_get_my_module_dir_name("launchwick.dll", nullptr, 2048), -1);
    EXPECT_EQ(os_get_my_module_dir_name("launchwick.dll", out, 0), -1);
}

TEST(WorkingDir, Get)
{
    char out[2048];
    char expected[2048];
    const DWORD n = ::GetCurrentDirectoryA(sizeof expected, expected);
    // The result is the length GetCurrentDirectoryA reports, without the terminator; a null buffer
    // gives 0.
    EXPECT_EQ(os_get_working_dir(out), n);
    EXPECT_STREQ(out, expected);
    EXPECT_EQ(os_get_working_dir(nullptr), 0u);
}

} // namespace

namespace {

// OS types: 11 Linux (UNIX family), 12 the UNIX family itself, 1 Windows 3.x and 21 a
// Windows NT system (Windows family), 0 none.
TEST(ByOs, SeparatorAndDriveRule)
{
    struct Case {
        const char *path;
        int type;
        const char *dir;    // null: none
        const char *file;   // null: none
    };
    // Type 11 separates only at '/', so "usr\\lib" has no directory and "/usr/lib/" no file name;
    // type 21 separates "a/b\\c" only at the backslash. A drive root keeps its backslash under
    // types 21 and 1 but not under type 0.
    const Case cases[] = {
        {"/usr/lib/x", 12, "/usr/lib", "x"},
        {"/usr/lib/x", 11, "/usr/lib", "x"},
        {"/x", 11, "", "x"},
        {"usr\\lib", 11, nullptr, "usr\\lib"},
        {"/usr/lib/", 11, "/usr/lib", nullptr},
        {"C:\\f", 21, "C:\\", "f"},
        {"C:\\f", 1, "C:\\", "f"},
        {"C:\\f", 0, "C:", "f"},
        {"C:/f", 11, "C:", "f"},
        {"a/b\\c", 21, "a/b", "c"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.path << " type " << c.type);
        char out[64];
        const char *dir = os_get_dir_name_by_os(c.path, out, c.type);
        if (c.dir == nullptr) {
            EXPECT_EQ(dir, nullptr);
        } else {
            ASSERT_EQ(dir, out);
            EXPECT_STREQ(dir, c.dir);
        }
        const char *file = os_extract_file_name_by_os(c.path, c.type);
        if (c.file == nullptr) {
            EXPECT_EQ(file, nullptr);
        } else {
            ASSERT_NE(file, nullptr);
            EXPECT_STREQ(file, c.file);
        }
    }
    char out[8];
    // A null path or a null output gives null, as in the code-page-aware split.
    EXPECT_EQ(os_get_dir_name_by_os(nullptr, out, 11), nullptr);
    EXPECT_EQ(os_get_dir_name_by_os("/a/b", nullptr, 11), nullptr) << "a null out is refused";
    EXPECT_EQ(os_extract_file_name_by_os(nullptr, 11), nullptr);
}

// The working directory is the whole process's: each test puts it back.
class SetWorkingDir : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.ok());
        // The current directory is saved before the test so TearDown can restore it.
        ASSERT_NE(::GetCurrentDirectoryA(sizeof saved_, saved_), 0u);
    }
    // Runs even when a test fails, so a changed working directory does not leak into later tests.
    void TearDown() override { ::SetCurrentDirectoryA(saved_); }

    static std::string current()
    {
        char buf[2048];
        ::GetCurrentDirectoryA(sizeof buf, buf);
        return buf;
    }

    lwtest::TempDir tmp_;
    char saved_[2048] = {};
};

TEST_F(SetWorkingDir, ExactName)
{
    const std::string dir = tmp_.dir("w");
    // 1 means the change was made and the new working directory matches the name given, compared
    // without case.
    EXPECT_EQ(os_set_working_dir(dir.c_str()), 1);
    EXPECT_EQ(::lstrcmpiA(current().c_str(), dir.c_str()), 0);
    // Another spelling of the same directory still compares equal without case.
    std::string upper = dir;
    for (char &c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(os_set_working_dir(upper.c_str()), 1);
}

TEST_F(SetWorkingDir, OtherSpellingsChangeButAnswerZero)
{
    const std::string dir = tmp_.dir("w");
    tmp_.dir("w\\sub");
    // A trailing backslash or a relative name still changes the directory, but the answer is 0
    // because the resulting directory's name differs from the text given.
    EXPECT_EQ(os_set_working_dir((dir + "\\").c_str()), 0);
    EXPECT_EQ(::lstrcmpiA(current().c_str(), dir.c_str()), 0) << "the change is made";
    EXPECT_EQ(os_set_working_dir("sub"), 0);
    EXPECT_EQ(::lstrcmpiA(current().c_str(), (dir + "\\sub").c_str()), 0);
}

TEST_F(SetWorkingDir, RefusedNames)
{
    const std::string before = current();
    EXPECT_EQ(os_set_working_dir((tmp_ / "missing").c_str()), 0);
    // A missing directory, a name with '|', an empty name and null each answer 0 and leave the
    // working directory as it was.
    EXPECT_EQ(os_set_working_dir("C:\\a|b"), 0);
    EXPECT_EQ(os_set_working_dir(""), 0);
    EXPECT_EQ(os_set_working_dir(nullptr), 0);
    EXPECT_EQ(current(), before);
}

} // namespace
