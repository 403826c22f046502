#include "os/core/os_layer.h"
#include "os/core/win32.h"

#include "lwtemp.h"
#include "lwtest.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

bool is_dir(const std::string &path)
{
    const DWORD a = ::GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// What FindFirstFileA lists in dir. (A name cut after its lead byte cannot be looked up
// directly: Wine drops the lone lead byte and finds the parent.)
std::set<std::string> names_in(const std::string &dir)
{
    std::set<std::string> names;
    WIN32_FIND_DATAA data;
    const HANDLE h = ::FindFirstFileA((dir + "\\*").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do
        names.insert(data.cFileName);
    while (::FindNextFileA(h, &data));
    ::FindClose(h);
    return names;
}

class MakePath : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tmp_.ok()); }
    lwtest::TempDir tmp_;
};

TEST_F(MakePath, CreatesEveryMissingParentOnce)
{
    const std::string path = tmp_ / "a\\b\\c\\";
    EXPECT_EQ(os_make_path(path.c_str()), OS_RC_SUCCESS);
    EXPECT_TRUE(is_dir(tmp_ / "a\\b\\c"));
    tmp_.file("a\\b\\c\\kept");
    EXPECT_EQ(os_mkdir(path.c_str()), OS_RC_SUCCESS) << "a second call changes nothing";
    EXPECT_NE(::GetFileAttributesA((tmp_ / "a\\b\\c\\kept").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(MakePath, RefusesNamesItCannotStartFrom)
{
    const std::string too_long = tmp_.path() + "\\" + std::string(2100, 'n');
    struct Case {
        const char *name;
        const char *path;
    } const cases[] = {
        {"null", nullptr},
        {"empty", ""},
        {"drive root", "C:\\"},
        {"no backslash", "dir"},
        {"bad character", "C:\\a|b"},
        {"too long", too_long.c_str()},
        {"server only", "\\\\server"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(os_make_path(c.path), OS_RC_BAD_DIR_NAME);
    }
}

// A relative path starts from its first component, which must exist; it is never created.
TEST_F(MakePath, RelativePathStartsBelowItsFirstComponent)
{
    char saved[MAX_PATH];
    ASSERT_NE(::GetCurrentDirectoryA(MAX_PATH, saved), 0u);
    ASSERT_TRUE(::SetCurrentDirectoryA(tmp_.path().c_str()));
    tmp_.dir("a");
    const int32_t below = os_make_path("a\\b\\c");
    const int32_t missing_first = os_make_path("x\\y");
    ::SetCurrentDirectoryA(saved);
    EXPECT_EQ(below, OS_RC_SUCCESS);
    EXPECT_TRUE(is_dir(tmp_ / "a\\b\\c"));
    EXPECT_EQ(missing_first, OS_RC_DIR_NOT_WRITABLE);
    EXPECT_FALSE(is_dir(tmp_ / "x"));
}

// A file where a directory should be: nothing can be created there or below it, and the
// disk has space, so the answer is a refusal, not a full disk. The file stays read-only.
TEST_F(MakePath, FileInTheWayIsARefusal)
{
    const std::string file = tmp_.file("file");
    ASSERT_TRUE(::SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY));
    for (const std::string &path : {file, file + "\\sub\\deeper"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(os_make_path(path.c_str()), OS_RC_DIR_NOT_WRITABLE);
        EXPECT_FALSE(is_dir(tmp_ / "file\\sub"));
        EXPECT_NE(::GetFileAttributesA(file.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    }
}

// Components ending in a double-byte character whose trail byte is '\': each is one name,
// and the trailing one is not a separator to remove.
TEST_F(MakePath, TrailByte5CComponents)
{
    const std::string ch = lwtest::trail_5c_char();
    if (ch.empty())
        GTEST_SKIP() << "needs code page 932, 936 or 950";
    if (tmp_.try_dir("probe" + ch).empty())
        GTEST_SKIP() << lwtest::kNoDbcsNames;
    const std::string path = tmp_ / (ch + "\\x" + ch + "\\" + ch);
    EXPECT_EQ(os_make_path(path.c_str()), OS_RC_SUCCESS);
    EXPECT_TRUE(is_dir(tmp_ / ch));
    EXPECT_TRUE(is_dir(tmp_ / (ch + "\\x" + ch)));
    EXPECT_TRUE(is_dir(path));
    EXPECT_EQ(os_make_path((path + "\\").c_str()), OS_RC_SUCCESS);
    EXPECT_EQ(names_in(tmp_.path()), (std::set<std::string>{".", "..", "probe" + ch, ch}))
        << "nothing cut at a trail byte";
}

} // namespace
