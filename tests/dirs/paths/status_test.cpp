/*
 * Checks the os_layer status queries (os_is_file_exist, os_is_dir_exist, os_is_file_mode,
 * os_is_dir_mode, os_stat) against real entries made in a fresh temporary directory for each test.
 * Each test builds files and directories through the Status or ShareRoot fixture, then asserts the
 * results: 1 or 0 from the predicates, 0 or -1 from os_stat. Cases cover missing, empty and null
 * paths, trailing separators, read-only attributes, drive roots, Wine-served share paths and
 * double-byte names.
 */
#include "os/core/os_layer.h"
#include "os/core/win32.h"

#include "lwtemp.h"
#include "lwtest.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>

namespace {

class Status : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tmp_.ok()); }

    // Returns a directory that exists on any system, used to reach a real drive and its root.
    static std::string windows_dir()
    {
        char buf[MAX_PATH];
        ::GetWindowsDirectoryA(buf, MAX_PATH);
        return buf;
    }

    lwtest::TempDir tmp_;
};

TEST_F(Status, FilesAreRegularFilesOnly)
{
    const std::string file = tmp_.file("f.txt");
    const std::string dir = tmp_.dir("d");
    EXPECT_EQ(os_is_file_exist(file.c_str()), 1);
    EXPECT_EQ(os_is_file_exist(dir.c_str()), 0);
    // tmp_ / "missing" names an entry that is never created.
    EXPECT_EQ(os_is_file_exist((tmp_ / "missing").c_str()), 0);
    EXPECT_EQ(os_is_file_exist(""), 0);
    EXPECT_EQ(os_is_file_exist(nullptr), 0);

    EXPECT_EQ(os_is_dir_exist(dir.c_str()), 1);
    EXPECT_EQ(os_is_dir_exist((dir + "\\").c_str()), 1);
    EXPECT_EQ(os_is_dir_exist(file.c_str()), 0);
    EXPECT_EQ(os_is_dir_exist((tmp_ / "missing").c_str()), 0);
    EXPECT_EQ(os_is_dir_exist(""), 0);
    EXPECT_EQ(os_is_dir_exist(nullptr), 0);
}

TEST_F(Status, Modes)
{
    const std::string file = tmp_.file("f.txt");
    const std::string ro_file = tmp_.file("ro.txt");
    // Without the read-only attribute, a file would pass the write check (mode 2) as well as the
    // read check (mode 4).
    ASSERT_TRUE(::SetFileAttributesA(ro_file.c_str(), FILE_ATTRIBUTE_READONLY));
    const std::string dir = tmp_.dir("d");

    struct Case {
        const char *name;
        std::string path;
        int mode;
        int file, dir;   // os_is_file_mode, os_is_dir_mode
    };
    // Modes follow the _access convention: 0 existence, 2 write, 4 read, 6 both. A read-only file
    // passes 0 and 4 but fails 2 and 6, while a plain directory passes every mode tried.
    const Case cases[] = {
        {"file exists", file, 0, 1, 0},
        {"file read", file, 4, 1, 0},
        {"file write", file, 2, 1, 0},
        {"read-only file read", ro_file, 4, 1, 0},
        {"read-only file write", ro_file, 2, 0, 0},
        {"read-only file both", ro_file, 6, 0, 0},
        {"dir exists", dir, 0, 0, 1},
        {"dir write", dir, 2, 0, 1},
        {"dir write, trailing separator", dir + "\\", 6, 0, 1},
        {"missing", tmp_ / "missing", 0, 0, 0},
        {"empty", "", 0, 0, 0},
    };
    for (const Case &c : cases) {
        // Names the failing case in the shared loop's messages.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(os_is_file_mode(c.path.c_str(), c.mode), c.file);
        EXPECT_EQ(os_is_dir_mode(c.path.c_str(), c.mode), c.dir);
    }
    EXPECT_EQ(os_is_file_mode(nullptr, 0), 0);
    EXPECT_EQ(os_is_dir_mode(nullptr, 0), 0);
}

// A directory refuses writing only when it carries the read-only attribute.
TEST_F(Status, ReadOnlyDirectory)
{
    const std::string dir = tmp_.dir("rod");
    // The attribute is read back after setting, so a file system that drops it skips the test
    // instead of failing it.
    ASSERT_TRUE(::SetFileAttributesA(dir.c_str(), FILE_ATTRIBUTE_READONLY));
    if ((::GetFileAttributesA(dir.c_str()) & FILE_ATTRIBUTE_READONLY) == 0)
        GTEST_SKIP() << "this file system keeps no read-only attribute on directories (Wine)";
    EXPECT_EQ(os_is_dir_mode(dir.c_str(), 4), 1);
    EXPECT_EQ(os_is_dir_mode(dir.c_str(), 2), 0);
    EXPECT_EQ(os_is_dir_mode((dir + "\\").c_str(), 6), 0);
}

// Drive roots, bare drives and trailing separators all ask about the same directory.
TEST_F(Status, RootsAndTrailingSeparators)
{
    const std::string win = windows_dir();
    const std::string drive = win.substr(0, 2);   // "C:"
    // Covers a bare drive, the drive's root, and directories with and without one trailing
    // separator.
    for (const std::string &path : {drive, drive + "\\", win, win + "\\", tmp_.path() + "\\"}) {
        SCOPED_TRACE(path);
        // Zero-filled, so a success that never set st_mode still fails the _S_IFDIR check.
        struct _stat32 st = {};
        EXPECT_EQ(os_stat(path.c_str(), &st), 0);
        EXPECT_NE(st.st_mode & _S_IFDIR, 0);
    }
    struct _stat32 st;
    EXPECT_EQ(os_stat((tmp_ / "missing").c_str(), &st), -1);
    EXPECT_EQ(os_stat((tmp_.path() + "\\\\").c_str(), &st), -1) << "only one trailing separator goes";
    EXPECT_EQ(os_stat("", &st), -1);
    EXPECT_EQ(os_stat(nullptr, &st), -1);
    EXPECT_EQ(os_stat(win.c_str(), nullptr), -1);
}

// Wine serves "\\server\share" from $WINEPREFIX/dosdevices/unc/server/share: a directory
// there is a share root without any network.
class ShareRoot : public testing::Test {
protected:
    void SetUp() override
    {
        char prefix[MAX_PATH];
        // A result of 0 means unset, and MAX_PATH or more means the buffer was too small; a prefix
        // not starting with '/' is not a Unix path.
        const DWORD n = ::GetEnvironmentVariableA("WINEPREFIX", prefix, MAX_PATH);
        if (n == 0 || n >= MAX_PATH || prefix[0] != '/')
            GTEST_SKIP() << "needs Wine's unc folder to make a share";
        // Reaches the Unix prefix through drive Z:, with its slashes turned into backslashes.
        std::string unc = std::string("Z:") + prefix + "/dosdevices/unc";
        for (char &c : unc)
            if (c == '/')
                c = '\\';
        ::CreateDirectoryA(unc.c_str(), nullptr);
        server_dir_ = std::make_unique<lwtest::TempDir>("lwsrv", unc);
        ASSERT_TRUE(server_dir_->ok()) << unc;
        // Keeps the server folder's own name: a path of unc followed by "\name" gives "name".
        server_ = server_dir_->path().substr(unc.size() + 1);
        server_dir_->dir("share");
        server_dir_->dir("share\\sub");
    }

    std::string server_;
    std::unique_ptr<lwtest::TempDir> server_dir_;   // the server's folder, removed afterwards
};

// Paths below a share root. The root itself is asked about as "\\server\share\", the form
// Windows' runtime wants; Wine's runtime refuses any trailing separator there, so that
// form is checked on the text (tests/dirs/internal).
TEST_F(ShareRoot, PathsBelowTheRoot)
{
    // Builds "\\server\share"; only paths below it are queried.
    const std::string share = "\\\\" + server_ + "\\share";
    for (const std::string &path : {share + "\\sub", share + "\\sub\\"}) {
        SCOPED_TRACE(path);
        struct _stat32 st = {};
        EXPECT_EQ(os_stat(path.c_str(), &st), 0);
        EXPECT_NE(st.st_mode & _S_IFDIR, 0);
        EXPECT_EQ(os_is_dir_exist(path.c_str()), 1);
    }
    EXPECT_EQ(os_is_dir_exist((share + "\\none").c_str()), 0);
}

TEST_F(Status, StatusRecord)
{
    // The five bytes written are what st_size must report.
    const std::string file = tmp_.file("f.txt", "12345");
    struct _stat32 st = {};
    ASSERT_EQ(os_stat(file.c_str(), &st), 0);
    EXPECT_NE(st.st_mode & _S_IFREG, 0);
    EXPECT_EQ(st.st_size, 5);
    EXPECT_GT(st.st_mtime, 0);
}

// A name whose last character is the double-byte "\x95\x5C" ends in a trail byte 0x5C,
// not in a separator: nothing may be cut from it.
TEST_F(Status, TrailByteIsNoSeparator)
{
    // Runs only under a double-byte ANSI code page, namely the one these name bytes are meant for.
    LW_REQUIRE_DBCS();
    LW_REQUIRE_ACP(932u);
    const std::string dir = tmp_.try_dir("\x95\x5C");
    const std::string file = tmp_.try_file("f\x95\x5C");
    // try_dir and try_file give "" when the system refuses the name.
    if (dir.empty() || file.empty())
        GTEST_SKIP() << lwtest::kNoDbcsNames;
    EXPECT_EQ(os_is_dir_exist(dir.c_str()), 1);
    // Only the added backslash may be dropped; the trail byte before it stays part of the name.
    EXPECT_EQ(os_is_dir_exist((dir + "\\").c_str()), 1);
    EXPECT_EQ(os_is_dir_mode(dir.c_str(), 2), 1);
    EXPECT_EQ(os_is_file_exist(file.c_str()), 1);
    EXPECT_EQ(os_is_file_mode(file.c_str(), 6), 1);
}

} // namespace
