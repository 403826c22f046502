#include "os/core/os_layer.h"
#include "os/core/win32.h"

#include "lwtemp.h"
#include "lwtest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

class UniqueName : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tmp_.ok()); }
    lwtest::TempDir tmp_;
};

// dir, exactly one backslash, the prefix, three ASCII letters or digits, "." and one to
// three digits, then the extension when one is asked for.
TEST_F(UniqueName, Shape)
{
    struct Case {
        const char *name;
        std::string dir;
        const char *ext;
        const char *tail;
    } const cases[] = {
        {"plain", tmp_.path(), nullptr, ""},
        {"dir ends in a backslash", tmp_.path() + "\\", nullptr, ""},
        {"extension", tmp_.path(), "tmp", "\\.tmp"},
        {"empty extension", tmp_.path(), "", "\\."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        char out[OS_PATH_SIZE];
        ASSERT_EQ(os_get_unic_file_ex(c.dir.c_str(), "pre", c.ext, out), out);
        const std::string name(out);
        ASSERT_EQ(name.compare(0, tmp_.path().size() + 1, tmp_.path() + "\\"), 0) << name;
        const std::string rest = name.substr(tmp_.path().size() + 1);
        EXPECT_TRUE(std::regex_match(rest, std::regex(std::string("pre[0-9A-Za-z]{3}\\.[0-9]{1,3}") + c.tail)))
            << rest;
    }
    char out[OS_PATH_SIZE];
    ASSERT_EQ(os_get_unic_file(tmp_.path().c_str(), "", out), out);
    EXPECT_TRUE(std::regex_match(std::string(out).substr(tmp_.path().size() + 1),
                                 std::regex("[0-9A-Za-z]{3}\\.[0-9]{1,3}")));
}

// Each name handed out is created before the next is asked for: more names than the
// counter has values, and none names a file that exists.
TEST_F(UniqueName, NeverAnExistingFile)
{
    std::set<std::string> seen;
    for (int i = 0; i < 1200; ++i) {
        char out[OS_PATH_SIZE];
        ASSERT_EQ(os_get_unic_file(tmp_.path().c_str(), "u", out), out);
        ASSERT_EQ(::GetFileAttributesA(out), INVALID_FILE_ATTRIBUTES) << out << " exists";
        ASSERT_TRUE(seen.insert(out).second) << out;
        ASSERT_TRUE(lwtest::TempDir::write(out, ""));
    }
}

TEST_F(UniqueName, RefusesBadArguments)
{
    char out[OS_PATH_SIZE];
    const char *dir = tmp_.path().c_str();
    EXPECT_EQ(os_get_unic_file_ex(nullptr, "p", nullptr, out), nullptr);
    EXPECT_EQ(os_get_unic_file_ex("", "p", nullptr, out), nullptr);
    EXPECT_EQ(os_get_unic_file_ex("C:\\a|b", "p", nullptr, out), nullptr);
    EXPECT_EQ(os_get_unic_file_ex(dir, nullptr, nullptr, out), nullptr);
    EXPECT_EQ(os_get_unic_file_ex(dir, "p", nullptr, nullptr), nullptr);
    EXPECT_EQ(os_get_unic_file(nullptr, "p", out), nullptr);
}

// In the layer's temporary directory.
TEST_F(UniqueName, TemporaryDirectory)
{
    char dir[OS_PATH_SIZE];
    ASSERT_NE(os_get_tmp_dir(-1, 0, dir), nullptr);
    char out[OS_PATH_SIZE];
    ASSERT_EQ(os_get_unic_tmp_file("lwu", out), out);
    EXPECT_EQ(std::string(out).compare(0, std::strlen(dir) + 4, std::string(dir) + "\\lwu"), 0) << out;
    EXPECT_EQ(::GetFileAttributesA(out), INVALID_FILE_ATTRIBUTES) << "the file is not created";
    std::strcpy(out, "old");
    EXPECT_EQ(os_get_unic_tmp_file(nullptr, out), nullptr);
    EXPECT_STREQ(out, "old") << "a null argument changes nothing";
    EXPECT_EQ(os_get_unic_tmp_file("lwu", nullptr), nullptr);
}

// A name that would not fit the caller's 2048 bytes is refused, and nothing is written past
// them.
TEST_F(UniqueName, NeverWritesPastThePathBuffer)
{
    std::string dir = "C:";
    while (dir.size() < 2030)
        dir += "\\abcdefgh";
    ASSERT_EQ(os_is_valid_dir_name(dir.c_str()), 1);
    char out[OS_PATH_SIZE + 16];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(os_get_unic_file_ex(dir.c_str(), "prefix", "ext", out), nullptr);
    for (size_t i = OS_PATH_SIZE; i < sizeof out; ++i)
        ASSERT_EQ(out[i], '#') << i;
}

// A directory whose last character has the trail byte 0x5C does not end in a separator:
// the name still gets its own backslash.
TEST_F(UniqueName, TrailByte5CDirectory)
{
    const std::string ch = lwtest::trail_5c_char();
    if (ch.empty())
        GTEST_SKIP() << "needs code page 932, 936 or 950";
    const std::string dir = tmp_.try_dir("d" + ch);
    if (dir.empty())
        GTEST_SKIP() << lwtest::kNoDbcsNames;
    char out[OS_PATH_SIZE];
    ASSERT_EQ(os_get_unic_file(dir.c_str(), "p", out), out);
    EXPECT_EQ(std::string(out).compare(0, dir.size() + 2, dir + "\\p"), 0) << out;
    ASSERT_TRUE(lwtest::TempDir::write(out, ""));
}

// The counter runs 1 to 999 and starts again at 1: a thousand names in a row carry each
// of those numbers once, in order, wherever the sequence started.
TEST_F(UniqueName, CounterRunsOneTo999)
{
    std::vector<int> numbers;
    char first[OS_PATH_SIZE];
    ASSERT_EQ(os_get_unic_file(tmp_.path().c_str(), "n", first), first);   // 0 before initialisation
    for (int i = 0; i < 1000; ++i) {
        char out[OS_PATH_SIZE];
        ASSERT_EQ(os_get_unic_file(tmp_.path().c_str(), "n", out), out);
        const char *dot = std::strrchr(out, '.');
        ASSERT_NE(dot, nullptr);
        numbers.push_back(std::atoi(dot + 1));
    }
    std::set<int> seen(numbers.begin(), numbers.end() - 1);
    EXPECT_EQ(seen.size(), 999u);
    EXPECT_EQ(*seen.begin(), 1);
    EXPECT_EQ(*seen.rbegin(), 999);
    for (std::size_t i = 1; i < numbers.size(); ++i)
        EXPECT_EQ(numbers[i], numbers[i - 1] == 999 ? 1 : numbers[i - 1] + 1) << "after " << numbers[i - 1];
    EXPECT_EQ(numbers[999], numbers[0]);
}

} // namespace
