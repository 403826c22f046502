/*
 * Tests the network-path helpers: turning a local path into its mirrored form, joining that form
 * under a network root, deciding whether a path lies on a net directory, and finding a file either
 * as its mirrored copy under a root or at its own place. The parameterised suite sends each Case
 * through translate when root is null and through create otherwise. Each result is released by
 * NetString through os_vhnetpath_free_path. The argument tests check that failing translate and
 * create calls set the output to null, while a failing location lookup leaves it alone. The
 * RemoteLocation fixture builds real files in two temporary directories and checks that the
 * mirrored copy is preferred over the original.
 */
#include "os/core/os_layer.h"
#include "os/core/win32.h"

#include "lwtemp.h"
#include "lwtest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

constexpr int kWinXp = 18;   // a Windows type: backslashes
constexpr int kLinux = 11;   // a UNIX-family type: slashes

// The caller's string, released through the family's own function.
struct NetString {
    // Filled by the call under test through &p and left null if nothing was handed back.
    char *p = nullptr;
    // Runs on every way out of the test body, including an ASSERT that returns early, so a failed
    // case still gives its string back.
    ~NetString() { os_vhnetpath_free_path(&p); }
};

// One table row; name also becomes the gtest parameter name, so each must be unique and made of
// letters, digits and underscores.
struct Case {
    const char *name;
    const char *path;
    const char *root;     // null: translate only
    int type;
    const char *expected;
    // The trail-byte rows set 932 so they only run where that code page makes "\x95\x5C" one
    // character.
    unsigned acp;         // 0: any code page
};

// "\x95\x5C" is one code page 932 character whose trail byte is 0x5C.
const Case kCases[] = {
    {"DriveForWindows", "C:\\data\\f.txt", nullptr, kWinXp, "C\\data\\f.txt", 0},
    {"DriveForUnix", "C:\\data\\f.txt", nullptr, kLinux, "C/data/f.txt", 0},
    {"Unc", "\\\\srv\\share\\f", nullptr, kWinXp, "\\srv\\share\\f", 0},
    {"Relative", "data\\f", nullptr, kWinXp, "data\\f", 0},
    {"SlashesForWindows", "data/f", nullptr, kWinXp, "data\\f", 0},
    {"BareDrive", "C:", nullptr, kWinXp, "C", 0},
    {"TrailByteStays", "C:\\\x95\x5C\\f", nullptr, kLinux, "C/\x95\x5C/f", 932},
    {"UncRoot", "C:\\data\\f.txt", "\\\\srv2\\mirror", kWinXp, "\\\\srv2\\mirror\\C\\data\\f.txt", 0},
    {"BothSeparators", "\\\\srv\\s\\f", "\\\\srv2\\mirror\\", kWinXp, "\\\\srv2\\mirror\\srv\\s\\f", 0},
    {"UnixRoot", "C:\\data\\f.txt", "/net/m", kLinux, "/net/m/C/data/f.txt", 0},
    {"RootSeparatorOnly", "data\\f", "\\\\m\\", kWinXp, "\\\\m\\data\\f", 0},
    {"PathSeparatorOnly", "\\x", "\\\\m", kWinXp, "\\\\m\\x", 0},
    {"SlashRootForWindows", "C:\\d", "//m/", kWinXp, "\\\\m\\C\\d", 0},
    {"RootEndsInTrailByte", "f", "\\\\m\\\x95\x5C", kWinXp, "\\\\m\\\x95\x5C\\f", 932},
};

// No fixture state of its own; TestWithParam only supplies GetParam for the current row of kCases.
class NetPath : public testing::TestWithParam<Case> {};

TEST_P(NetPath, MirroredForm)
{
    const Case &c = GetParam();
    // Rows that depend on a code page are skipped on other systems, where their bytes would not
    // form the intended character.
    if (c.acp != 0 && lwtest::system_acp() != c.acp)
        GTEST_SKIP() << "needs code page " << c.acp;
    NetString out;
    // The rooted form joins root and translated path with exactly one separator: "\\m\" plus
    // "data\f" gives "\\m\data\f", "\\m" plus "\x" gives "\\m\x", and "//m/" is rewritten with
    // backslashes for the Windows type.
    const int32_t rc = c.root == nullptr
                           ? os_vhnetpath_translate_net_path_to_local_path(c.path, &out.p, c.type)
                           : os_vhnetpath_create_net_path(c.path, c.root, &out.p, c.type);
    ASSERT_EQ(rc, OS_RC_SUCCESS);
    // A success code with a null string would otherwise only surface as a confusing string
    // mismatch.
    ASSERT_NE(out.p, nullptr);
    EXPECT_STREQ(out.p, c.expected);
}

// Names each instance Paths/NetPath.<row name>, so a failure points straight at its row.
INSTANTIATE_TEST_SUITE_P(Paths, NetPath, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

TEST(NetPathArgs, EmptyAndNull)
{
    // The sentinel gives out a non-null starting value, so the test can see whether a failing call
    // wrote to it.
    char sentinel = 0;
    char *out = &sentinel;
    EXPECT_EQ(os_vhnetpath_translate_net_path_to_local_path("", &out, kWinXp), OS_RC_INVALID_ARG);
    EXPECT_EQ(out, nullptr);
    out = &sentinel;
    EXPECT_EQ(os_vhnetpath_translate_net_path_to_local_path(nullptr, &out, kWinXp), OS_RC_INVALID_ARG);
    EXPECT_EQ(out, nullptr);
    // A null output address is rejected, not written through.
    EXPECT_EQ(os_vhnetpath_translate_net_path_to_local_path("a", nullptr, kWinXp), OS_RC_INVALID_ARG);
    out = &sentinel;
    EXPECT_EQ(os_vhnetpath_create_net_path("a", "", &out, kWinXp), OS_RC_INVALID_ARG);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(os_vhnetpath_create_net_path(nullptr, "r", &out, kWinXp), OS_RC_INVALID_ARG);
    EXPECT_EQ(os_vhnetpath_create_net_path("a", "r", nullptr, kWinXp), OS_RC_INVALID_ARG);
    out = &sentinel;
    EXPECT_EQ(os_vhnetpath_get_file_remote_location("", "r", &out), OS_RC_INVALID_ARG);
    EXPECT_EQ(os_vhnetpath_get_file_remote_location("a", nullptr, &out), OS_RC_INVALID_ARG);
    // Unlike translate and create, the location lookup keeps the caller's value on invalid input.
    EXPECT_EQ(out, &sentinel) << "location is not touched";
    EXPECT_EQ(os_vhnetpath_get_file_remote_location("a", "r", nullptr), OS_RC_INVALID_ARG);
}

TEST(NetPathFree, ReleasesAndClears)
{
    char *p = nullptr;
    ASSERT_EQ(os_vhnetpath_translate_net_path_to_local_path("C:\\x", &p, kWinXp), OS_RC_SUCCESS);
    // Free takes the pointer's address so it can null the caller's copy, which makes a repeated
    // free harmless.
    os_vhnetpath_free_path(&p);
    EXPECT_EQ(p, nullptr);
    os_vhnetpath_free_path(&p);             // already null: nothing happens
    // A null address must be accepted as well.
    os_vhnetpath_free_path(nullptr);
}

// This system is Windows, so net directories compare without case.
TEST(NetDir, Prefix)
{
    // The directory itself counts as on it, but a shorter path or another server does not. An
    // empty or null argument on either side gives 0, not an error code.
    EXPECT_EQ(os_vhnetpath_is_path_on_net_dir("\\\\SRV2\\Mirror\\x", "\\\\srv2\\mirror"), 1);
    EXPECT_EQ(os_vhnetpath_is_path_on_net_dir("\\\\srv2\\mirror", "\\\\srv2\\mirror"), 1);
    EXPECT_EQ(os_vhnetpath_is_path_on_net_dir("\\\\srv2", "\\\\srv2\\mirror"), 0);
    EXPECT_EQ(os_vhnetpath_is_path_on_net_dir("\\\\srv3\\mirror\\x", "\\\\srv2\\mirror"), 0);
    EXPECT_EQ(os_vhnetpath_is_path_on_net_dir("x", ""), 0);
    EXPECT_EQ(os_vhnetpath_is_path_on_net_dir("", "x"), 0);
    EXPECT_EQ(os_vhnetpath_is_path_on_net_dir(nullptr, "x"), 0);
    EXPECT_EQ(os_vhnetpath_is_path_on_net_dir("x", nullptr), 0);
}

// A file below a temporary directory, and the network root as a second temporary directory
// that may hold its mirrored copy.
class RemoteLocation : public testing::Test {
protected:
    void SetUp() override
    {
        // Both temporary directories must exist before any path is built from them.
        ASSERT_TRUE(src_.ok());
        ASSERT_TRUE(root_.ok());
        // Only a name here; nothing is created until make. mirror_ assumes path_ starts with a
        // drive letter and a colon, and drops the colon.
        path_ = src_ / "f.txt";
        // "C:\users\...\f.txt" is mirrored as "<root>\C\users\...\f.txt".
        mirror_ = root_.path() + "\\" + path_.substr(0, 1) + path_.substr(2);
    }
    // Creates the parent directories first because the mirror lies several levels below root_. A
    // failing ASSERT here only returns from make, not from the calling test.
    void make(const std::string &file)
    {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
        ASSERT_FALSE(ec) << file;
        ASSERT_TRUE(lwtest::TempDir::write(file));
    }

    lwtest::TempDir src_, root_;
    std::string path_, mirror_;
};

// With no file at either place the result is not found, and location keeps its old value.
TEST_F(RemoteLocation, NeitherPresent)
{
    char sentinel = 0;
    char *location = &sentinel;
    EXPECT_EQ(os_vhnetpath_get_file_remote_location(path_.c_str(), root_.path().c_str(), &location),
              OS_RC_FILE_NOT_FOUND);
    EXPECT_EQ(location, &sentinel);
}

// Without a mirror the original path comes back as a fresh allocation, which NetString must free.
TEST_F(RemoteLocation, OnlyTheFileItself)
{
    make(path_);
    NetString location;
    ASSERT_EQ(os_vhnetpath_get_file_remote_location(path_.c_str(), root_.path().c_str(), &location.p),
              OS_RC_SUCCESS);
    EXPECT_EQ(std::string(location.p), path_);
    EXPECT_NE(location.p, path_.c_str()) << "a copy of its own";

    // The copy takes this system's separators.
    std::string slashed = path_;
    // Turns every backslash into a slash, to check that the result comes back with backslashes.
    for (char &c : slashed)
        if (c == '\\')
            c = '/';
    NetString own;
    ASSERT_EQ(os_vhnetpath_get_file_remote_location(slashed.c_str(), root_.path().c_str(), &own.p),
              OS_RC_SUCCESS);
    EXPECT_EQ(std::string(own.p), path_);
}

// With both files present, the copy under root is chosen over the original.
TEST_F(RemoteLocation, MirroredCopyFirst)
{
    make(path_);
    make(mirror_);
    NetString location;
    ASSERT_EQ(os_vhnetpath_get_file_remote_location(path_.c_str(), root_.path().c_str(), &location.p),
              OS_RC_SUCCESS);
    EXPECT_EQ(std::string(location.p), mirror_);
}

} // namespace
