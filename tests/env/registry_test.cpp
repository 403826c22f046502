/*
 * Tests the registry wrappers under HKEY_CURRENT_USER. Each test writes through
 * os_set_registry_value_by_key into its own fresh key, then reads back by key and value name or by
 * one full path string, checking return codes. Most reads start with a prefilled buffer, so the
 * checks show whether the call overwrote it; the tests expect a refused read to leave an empty
 * string. The fixture sets the user's locale before any call.
 */
#include "os/core/os_layer.h"
#include "os/core/win32.h"

#include "lwtest.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A unique key under HKEY_CURRENT_USER\Software for each test, deleted with its subkeys in
// TearDown whatever the test left there.
class Registry : public testing::Test {
protected:
    // Each key name joins the process id and a per-process count, so pid 4242's third test uses
    // Software\lw-test-4242-3 and no two tests of one run share a key.
    void SetUp() override
    {
        ASSERT_NE(os_setlocale(LC_ALL, ""), nullptr);
        static unsigned counter = 0;
        char name[64];
        std::snprintf(name, sizeof name, "Software\\lw-test-%lu-%u", ::GetCurrentProcessId(), ++counter);
        key_ = name;
        // Wine reuses process ids: a key of this name is a leftover of a crashed run.
        ::RegDeleteTreeA(HKEY_CURRENT_USER, key_.c_str());
    }
    // The result is ignored: some tests, such as BadArgumentsTouchNothing, leave no key at all.
    void TearDown() override { ::RegDeleteTreeA(HKEY_CURRENT_USER, key_.c_str()); }

    std::string sub(const std::string &rest) const { return key_ + "\\" + rest; }
    // The full form puts the root name first and the value name last, the layout
    // os_get_registry_value_by_full_path takes.
    std::string full(const std::string &rest) const { return "HKEY_CURRENT_USER\\" + sub(rest); }

    // The size counts the terminator, so "hello" is stored as 6 bytes.
    int32_t put(const std::string &subkey, const char *value, DWORD type, const std::string &text)
    {
        return os_set_registry_value_by_key(HKEY_CURRENT_USER, subkey.c_str(), value, text.c_str(),
                                            static_cast<int>(text.size() + 1), type);
    }

    std::string key_;
};

TEST_F(Registry, WritesThroughMissingKeysAndReadsBack)
{
    // None of a, b or c exists yet; the write creates each level.
    ASSERT_EQ(put(sub("a\\b\\c"), "v", REG_SZ, "hello"), OS_RC_SUCCESS);
    char buf[64] = "stale";
    EXPECT_EQ(os_get_registry_value_by_key(HKEY_CURRENT_USER, sub("a\\b\\c").c_str(), "v", buf, sizeof buf),
              OS_RC_SUCCESS);
    EXPECT_STREQ(buf, "hello");
    std::strcpy(buf, "stale");
    EXPECT_EQ(os_get_registry_value_by_full_path(full("a\\b\\c\\v").c_str(), buf, sizeof buf), OS_RC_SUCCESS);
    EXPECT_STREQ(buf, "hello");
}

TEST_F(Registry, ValuesAreTakenAsStored)
{
    const DWORD number = 0x12345678;
    // The read hands back the DWORD's 4 raw bytes, not a decimal text.
    ASSERT_EQ(os_set_registry_value_by_key(HKEY_CURRENT_USER, key_.c_str(), "n", &number, sizeof number,
                                           REG_DWORD), OS_RC_SUCCESS);
    char buf[16] = {};
    ASSERT_EQ(os_get_registry_value_by_key(HKEY_CURRENT_USER, key_.c_str(), "n", buf, sizeof buf), OS_RC_SUCCESS);
    DWORD read_back = 0;
    // memcpy reads the bytes without assuming buf is aligned for a DWORD.
    std::memcpy(&read_back, buf, sizeof read_back);
    EXPECT_EQ(read_back, number);
}

TEST_F(Registry, ExpandsEnvironmentReferences)
{
    ASSERT_EQ(put(key_, "t", REG_EXPAND_SZ, "%SystemRoot%\\Temp"), OS_RC_SUCCESS);
    char expected[MAX_PATH];
    ASSERT_GT(::ExpandEnvironmentStringsA("%SystemRoot%\\Temp", expected, sizeof expected), 0u);
    // With no '%' left, SystemRoot is set, so a match shows that expansion happened.
    ASSERT_EQ(std::strchr(expected, '%'), nullptr);

    char buf[MAX_PATH];
    EXPECT_EQ(os_get_registry_value_by_key(HKEY_CURRENT_USER, key_.c_str(), "t", buf, sizeof buf), OS_RC_SUCCESS);
    EXPECT_STREQ(buf, expected);

    // The stored text fits but its expansion does not: no cut text reaches the caller.
    ASSERT_TRUE(::SetEnvironmentVariableA("LW_REG_LONG", std::string(200, 'e').c_str()));
    ASSERT_EQ(put(key_, "big", REG_EXPAND_SZ, "%LW_REG_LONG%"), OS_RC_SUCCESS);
    std::memset(buf, 'x', sizeof buf);
    // The stored "%LW_REG_LONG%" is 13 characters and fits 100 bytes, but its 200-character
    // expansion needs 201.
    EXPECT_EQ(os_get_registry_value_by_key(HKEY_CURRENT_USER, key_.c_str(), "big", buf, 100), OS_RC_VALUE_TOO_LONG);
    EXPECT_STREQ(buf, "");
    // 201 bytes holds exactly 200 characters plus the terminator.
    EXPECT_EQ(os_get_registry_value_by_key(HKEY_CURRENT_USER, key_.c_str(), "big", buf, 201), OS_RC_SUCCESS);
    EXPECT_EQ(buf, std::string(200, 'e'));
    ::SetEnvironmentVariableA("LW_REG_LONG", nullptr);

    // Expanding to nothing is refused.
    ASSERT_EQ(put(key_, "e", REG_EXPAND_SZ, ""), OS_RC_SUCCESS);
    // An empty expansion reports OS_RC_VALUE_TOO_LONG, not success.
    EXPECT_EQ(os_get_registry_value_by_key(HKEY_CURRENT_USER, key_.c_str(), "e", buf, sizeof buf), OS_RC_VALUE_TOO_LONG);
}

TEST_F(Registry, BufferSizes)
{
    const std::string long_text(300, 'L');
    ASSERT_EQ(put(key_, "long", REG_SZ, long_text), OS_RC_SUCCESS);
    char buf[400];
    std::strcpy(buf, "stale");
    // 300 characters plus the terminator need 301 bytes, more than 100.
    EXPECT_EQ(os_get_registry_value_by_key(HKEY_CURRENT_USER, key_.c_str(), "long", buf, 100), OS_RC_VALUE_TOO_LONG);
    EXPECT_STREQ(buf, "");

    const std::string text(99, 'f');
    ASSERT_EQ(put(key_, "fit", REG_SZ, text), OS_RC_SUCCESS);
    // 99 characters plus the terminator fill 100 bytes exactly; at 99 the terminator has no room.
    EXPECT_EQ(os_get_registry_value_by_key(HKEY_CURRENT_USER, key_.c_str(), "fit", buf, 100), OS_RC_SUCCESS);
    EXPECT_EQ(buf, text);
    EXPECT_EQ(os_get_registry_value_by_key(HKEY_CURRENT_USER, key_.c_str(), "fit", buf, 99), OS_RC_VALUE_TOO_LONG);
    EXPECT_STREQ(buf, "");
}

// A string stored without its terminator is handed out terminated, or refused when the
// terminator has no room; the caller never gets an unterminated buffer.
TEST_F(Registry, StringStoredWithoutTerminator)
{
    // Size 4 leaves out the terminator, unlike put.
    ASSERT_EQ(os_set_registry_value_by_key(HKEY_CURRENT_USER, key_.c_str(), "raw", "abcd", 4, REG_SZ),
              OS_RC_SUCCESS);
    char buf[8];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(os_get_registry_value_by_key(HKEY_CURRENT_USER, key_.c_str(), "raw", buf, sizeof buf), OS_RC_SUCCESS);
    EXPECT_STREQ(buf, "abcd");
    std::memset(buf, 'x', sizeof buf);
    // The 4 bytes fit but the added terminator does not, so the call refuses and clears the first
    // byte.
    const int32_t rc = os_get_registry_value_by_key(HKEY_CURRENT_USER, key_.c_str(), "raw", buf, 4);
    EXPECT_EQ(rc, OS_RC_VALUE_TOO_LONG);
    EXPECT_EQ(buf[0], '\0');
}

TEST_F(Registry, BadArgumentsTouchNothing)
{
    char buf[8] = "stale";
    // A null buffer or zero size is refused before any lookup, and buf keeps "stale".
    EXPECT_EQ(os_get_registry_value_by_key(HKEY_CURRENT_USER, key_.c_str(), "v", nullptr, 8), OS_RC_INVALID_ARG);
    EXPECT_EQ(os_get_registry_value_by_key(HKEY_CURRENT_USER, key_.c_str(), "v", buf, 0), OS_RC_INVALID_ARG);
    EXPECT_STREQ(buf, "stale");
    EXPECT_EQ(os_get_registry_value_by_full_path("HKEY_CURRENT_USER\\a\\b", buf, -1), OS_RC_INVALID_ARG);

    // A zero length or null data is refused; the probe below confirms the key was not created.
    EXPECT_EQ(os_set_registry_value_by_key(HKEY_CURRENT_USER, key_.c_str(), "v", "x", 0, REG_SZ), OS_RC_INVALID_ARG);
    EXPECT_EQ(os_set_registry_value_by_key(HKEY_CURRENT_USER, key_.c_str(), "v", nullptr, 2, REG_SZ), OS_RC_INVALID_ARG);
    HKEY probe = nullptr;
    EXPECT_NE(::RegOpenKeyExA(HKEY_CURRENT_USER, key_.c_str(), 0, KEY_READ, &probe), ERROR_SUCCESS)
        << "a refused write must not create the key";
    if (probe != nullptr)
        ::RegCloseKey(probe);
}

TEST_F(Registry, MissingKeysAndValues)
{
    char buf[8] = "stale";
    // A missing key and a missing value both give OS_RC_REG_OPEN with an empty buffer.
    EXPECT_EQ(os_get_registry_value_by_key(HKEY_CURRENT_USER, sub("none").c_str(), "v", buf, sizeof buf), OS_RC_REG_OPEN);
    EXPECT_STREQ(buf, "");
    ASSERT_EQ(put(key_, "v", REG_SZ, "x"), OS_RC_SUCCESS);
    std::strcpy(buf, "stale");
    EXPECT_EQ(os_get_registry_value_by_key(HKEY_CURRENT_USER, key_.c_str(), "other", buf, sizeof buf), OS_RC_REG_OPEN);
    EXPECT_STREQ(buf, "");
}

TEST_F(Registry, FullPathForms)
{
    ASSERT_EQ(put(key_, "v", REG_SZ, "value"), OS_RC_SUCCESS);
    struct Case {
        const char *name;
        std::string path;
        int32_t rc;
    };
    // The root must be spelled exactly, in upper case, and followed by a separator; a value right
    // under a root is not read.
    const Case cases[] = {
        {"exact root", "HKEY_CURRENT_USER\\" + key_ + "\\v", OS_RC_SUCCESS},
        {"root case differs", "hkey_current_user\\" + key_ + "\\v", OS_RC_REG_OPEN},
        {"unknown root", "HKCU\\" + key_ + "\\v", OS_RC_REG_OPEN},
        {"no separator", "HKEY_CURRENT_USER", OS_RC_REG_OPEN},
        {"value under the root", "HKEY_LOCAL_MACHINE\\Value", OS_RC_REG_OPEN},
        {"missing value", "HKEY_CURRENT_USER\\" + key_ + "\\w", OS_RC_REG_OPEN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        char buf[32] = "stale";
        EXPECT_EQ(os_get_registry_value_by_full_path(c.path.c_str(), buf, sizeof buf), c.rc);
        EXPECT_STREQ(buf, c.rc == OS_RC_SUCCESS ? "value" : "");
    }
    char buf[8] = "stale";
    // A null path gives OS_RC_REG_OPEN rather than OS_RC_INVALID_ARG.
    EXPECT_EQ(os_get_registry_value_by_full_path(nullptr, buf, sizeof buf), OS_RC_REG_OPEN);
}

// A key name whose double-byte character has the trail byte 0x5C is one key, not two.
TEST_F(Registry, FullPathWithTrailByteBackslash)
{
    LW_REQUIRE_DBCS();
    LW_REQUIRE_ACP(932u);
    const std::string kanji = "\x95\x5C";
    const std::string value = "v" + kanji;
    // The byte pair ends the value name and sits inside the key name, so the path is split
    // correctly at both boundaries.
    ASSERT_EQ(put(sub(kanji + "x"), value.c_str(), REG_SZ, "found"), OS_RC_SUCCESS);
    char buf[32] = "";
    EXPECT_EQ(os_get_registry_value_by_full_path(full(kanji + "x\\v" + kanji).c_str(), buf, sizeof buf),
              OS_RC_SUCCESS);
    EXPECT_STREQ(buf, "found");
}

TEST_F(Registry, DeleteKey)
{
    ASSERT_EQ(put(sub("p\\c"), "v", REG_SZ, "x"), OS_RC_SUCCESS);
    EXPECT_EQ(os_delete_registry_key(HKEY_CURRENT_USER, sub("p\\c").c_str()), OS_RC_SUCCESS);
    // A key that is already gone reports OS_RC_REG_CREATE.
    EXPECT_EQ(os_delete_registry_key(HKEY_CURRENT_USER, sub("p\\c").c_str()), OS_RC_REG_CREATE)
        << "a second delete finds nothing";
    // Once its child is gone, p has no subkeys and deletes.
    EXPECT_EQ(os_delete_registry_key(HKEY_CURRENT_USER, sub("p").c_str()), OS_RC_SUCCESS);
}

// Each failing step has its own code. A key with subkeys refuses deletion as access denied
// (Windows and Wine alike); a key name or value name beyond the registry's limits makes the
// create or the write fail. Wine checks no key security, so a write refused for want of
// rights cannot be shown here.
TEST_F(Registry, FailingSteps)
{
    ASSERT_EQ(put(sub("parent\\child"), "v", REG_SZ, "x"), OS_RC_SUCCESS);
    // TearDown's RegDeleteTreeA still removes parent and child.
    EXPECT_EQ(os_delete_registry_key(HKEY_CURRENT_USER, sub("parent").c_str()), OS_RC_REG_ACCESS);

    // The over-long name is a single key segment, so key creation is the step that fails.
    EXPECT_EQ(put(sub(std::string(300, 'k')), "v", REG_SZ, "x"), OS_RC_REG_CREATE);
    const std::string long_value(20000, 'v');
    // The key already exists, so only the value write can fail.
    EXPECT_EQ(put(key_, long_value.c_str(), REG_SZ, "x"), OS_RC_REG_WRITE);
}

} // namespace
