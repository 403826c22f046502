/*
 * Tests the directory-reading calls against real directories built in a fresh temporary directory
 * for each test. Each test opens a handle through open_dir, which wraps it so os_closedir runs at
 * scope end, and reads it to the end with read_all, comparing the whole multiset of names. The
 * tests of os_is_valuable_dir also check that the working directory is the same after every call.
 */
#include "os/core/os_layer.h"
#include "os/core/win32.h"

#include "lwtemp.h"
#include "lwtest.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {

using Names = std::multiset<std::string>;

// Every name the handle gives until the end.
Names read_all(os_dir *d)
{
    // A multiset, not a set, so a name given twice appears as a second copy and fails the
    // comparison.
    Names names;
    while (const char *name = os_readdir(d))
        names.insert(name);
    return names;
}

struct DirCloser {
    // unique_ptr calls its deleter only for a non-null pointer, so a failed open closes nothing.
    void operator()(os_dir *d) const { os_closedir(d); }
};
using DirPtr = std::unique_ptr<os_dir, DirCloser>;

DirPtr open_dir(const std::string &path)
{
    int error = 0;
    DirPtr d{os_opendir(path.c_str(), &error)};
    // A failed open is reported with its error in hex but does not stop the test; callers follow
    // with ASSERT_TRUE.
    EXPECT_TRUE(d) << path << ": " << std::hex << error;
    return d;
}

std::string working_dir()
{
    // Compared before and after os_is_valuable_dir to show that call puts the working directory
    // back.
    char buf[MAX_PATH];
    ::GetCurrentDirectoryA(MAX_PATH, buf);
    return buf;
}

class Dirent : public testing::Test {
protected:
    // A fatal failure in SetUp skips the test body when the temporary directory could not be made.
    void SetUp() override { ASSERT_TRUE(tmp_.ok()); }
    lwtest::TempDir tmp_;
};

TEST_F(Dirent, EmptyDirectoryGivesDotsThenStaysAtEnd)
{
    DirPtr d = open_dir(tmp_.path());
    ASSERT_TRUE(d);
    EXPECT_EQ(read_all(d.get()), (Names{".", ".."}));
    EXPECT_EQ(os_readdir(d.get()), nullptr) << "the end lasts until a rewind";
    // A rewind returns the handle it was given.
    EXPECT_EQ(os_rewinddir(d.get()), d.get());
    EXPECT_EQ(read_all(d.get()), (Names{".", ".."}));
}

TEST_F(Dirent, GivesFilesAndDirectoriesOnce)
{
    tmp_.file("a.txt");
    tmp_.file("B.DLL");
    tmp_.dir("sub");
    // This file lies below sub, so its absence from want shows that reading is not recursive.
    tmp_.file("sub\\hidden-below");
    const Names want{".", "..", "a.txt", "B.DLL", "sub"};
    // Once without and once with a trailing separator; both must list the same five names.
    for (const std::string &path : {tmp_.path(), tmp_.path() + "\\"}) {
        SCOPED_TRACE(path);
        DirPtr d = open_dir(path);
        ASSERT_TRUE(d);
        EXPECT_EQ(read_all(d.get()), want);
    }
}

// A rewind while the search is open: the next read starts over, and the old search is
// closed rather than left behind.
TEST_F(Dirent, RewindInTheMiddleStartsOver)
{
    for (int i = 0; i < 5; ++i)
        tmp_.file("f" + std::to_string(i));
    DirPtr d = open_dir(tmp_.path());
    ASSERT_TRUE(d);
    ASSERT_NE(os_readdir(d.get()), nullptr);
    ASSERT_NE(os_readdir(d.get()), nullptr);
    os_rewinddir(d.get());
    // Five files plus "." and ".." make 7: the two names read before the rewind are given again,
    // not skipped.
    EXPECT_EQ(read_all(d.get()).size(), 7u);
}

TEST_F(Dirent, OpenRefusesWhatIsNoDirectory)
{
    const std::string file = tmp_.file("f.txt");
    const std::string missing = tmp_ / "missing";
    // A null path, an empty one, a regular file and a missing name all fail with OS_RC_NOT_DIR;
    // the call with a null error pointer shows the error is optional.
    for (const char *path : {static_cast<const char *>(nullptr), "", file.c_str(), missing.c_str()}) {
        SCOPED_TRACE(path ? path : "(null)");
        int error = 0;
        EXPECT_EQ(os_opendir(path, &error), nullptr);
        EXPECT_EQ(error, OS_RC_NOT_DIR);
        EXPECT_EQ(os_opendir(path, nullptr), nullptr);
    }
    // Seeded with a value no success would write.
    int error = 12345;
    DirPtr d{os_opendir(tmp_.path().c_str(), &error)};
    EXPECT_TRUE(d);
    EXPECT_EQ(error, 12345) << "success leaves the error alone";
}

TEST_F(Dirent, NullHandle)
{
    EXPECT_EQ(os_readdir(nullptr), nullptr);
    EXPECT_EQ(os_readdir_filter(nullptr, "*.txt"), nullptr);
    EXPECT_EQ(os_rewinddir(nullptr), nullptr);
    // os_closedir gives -1 for a null handle, where the other calls give null.
    EXPECT_EQ(os_closedir(nullptr), -1);
    char entry[256];
    char *result = entry;
    // result starts non-null, so the check shows os_readdir_ex clears it while still returning 0.
    EXPECT_EQ(os_readdir_ex(nullptr, entry, &result), 0);
    EXPECT_EQ(result, nullptr);
}

TEST_F(Dirent, FilterIsIgnored)
{
    tmp_.file("a.txt");
    tmp_.file("b.exe");
    DirPtr d = open_dir(tmp_.path());
    ASSERT_TRUE(d);
    Names names;
    while (const char *name = os_readdir_filter(d.get(), "*.exe"))
        names.insert(name);
    // The pattern "*.exe" hides nothing: a.txt is given too.
    EXPECT_EQ(names, (Names{".", "..", "a.txt", "b.exe"}));
}

TEST_F(Dirent, ReentrantReadCopiesIntoTheCallersEntry)
{
    tmp_.file("only");
    DirPtr d = open_dir(tmp_.path());
    ASSERT_TRUE(d);
    Names names;
    char entry[256];
    char *result = nullptr;
    while (true) {
        ASSERT_EQ(os_readdir_ex(d.get(), entry, &result), 0);
        // A 0 return with a null result marks the end; before that, each name is copied into entry
        // and result points there.
        if (result == nullptr)
            break;
        EXPECT_EQ(result, entry);
        names.insert(entry);
    }
    EXPECT_EQ(names, (Names{".", "..", "only"}));
    // A null entry or a null result pointer is refused with OS_RC_INVALID_ARG.
    EXPECT_EQ(os_readdir_ex(d.get(), nullptr, &result), OS_RC_INVALID_ARG);
    EXPECT_EQ(os_readdir_ex(d.get(), entry, nullptr), OS_RC_INVALID_ARG);
}

// Double-byte names whose trail byte is '\': in the directory opened, as entries, and as
// the last character of the path (where it must not be taken for a trailing separator).
TEST_F(Dirent, TrailByte5CNames)
{
    const std::string ch = lwtest::trail_5c_char();
    // Empty means the active code page has no character with trail byte 0x5C.
    if (ch.empty())
        GTEST_SKIP() << "needs code page 932, 936 or 950";
    const std::string dir = tmp_.try_dir(ch);
    // Empty means the file system could not hold the double-byte name.
    if (dir.empty())
        GTEST_SKIP() << lwtest::kNoDbcsNames;
    ASSERT_TRUE(lwtest::TempDir::write(dir + "\\" + ch));
    ASSERT_TRUE(lwtest::TempDir::write(dir + "\\a" + ch + "b"));
    for (const std::string &path : {dir, dir + "\\"}) {
        SCOPED_TRACE(path);
        DirPtr d = open_dir(path);
        ASSERT_TRUE(d);
        EXPECT_EQ(read_all(d.get()), (Names{".", "..", ch, "a" + ch + "b"}));
    }
    DirPtr top = open_dir(tmp_.path());
    ASSERT_TRUE(top);
    // The top directory lists only the subdirectory with "." and ".."; the files inside it stay
    // below.
    EXPECT_EQ(read_all(top.get()), (Names{".", "..", ch}));

    const std::string before = working_dir();
    // 0 while the directory holds only plain files, 1 once run.exe is added; the path ends in the
    // trail byte, which must not be read as a separator.
    EXPECT_EQ(os_is_valuable_dir(dir.c_str()), 0);
    ASSERT_TRUE(lwtest::TempDir::write(dir + "\\run.exe"));
    EXPECT_EQ(os_is_valuable_dir(dir.c_str()), 1);
    EXPECT_EQ(working_dir(), before);
}

TEST_F(Dirent, ValuableDirectories)
{
    const std::string dll = tmp_.dir("dll");
    tmp_.file("dll\\x.DLL");
    const std::string text = tmp_.dir("text");
    tmp_.file("text\\readme.txt");
    const std::string empty = tmp_.dir("empty");
    const std::string file = tmp_.file("notes.txt");
    // A directory holding x.DLL counts despite the upper-case extension, a text-only or empty
    // directory does not, a regular file gives 1 and a missing path 0.
    struct Case {
        const char *name;
        std::string path;
        int want;
    } const cases[] = {
        {"dll ignoring case", dll, 1},
        {"text only", text, 0},
        {"empty", empty, 0},
        {"any file", file, 1},
        {"missing", tmp_ / "missing", 0},
    };
    const std::string before = working_dir();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(os_is_valuable_dir(c.path.c_str()), c.want);
        EXPECT_EQ(working_dir(), before);
    }
    EXPECT_EQ(os_is_valuable_dir(nullptr), 0);
    // The working directory comes back even when entering it reads back differently.
    os_is_valuable_dir((dll + "\\").c_str());
    EXPECT_EQ(working_dir(), before);
}

} // namespace
