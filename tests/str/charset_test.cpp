#include "os/core/os_layer.h"
#include "strtest.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <mbctype.h>

namespace {

// Sample text per code page: one double-byte character, one whose trail byte is a
// backslash (or, where the code page has none, a lead byte before a backslash).
struct CodePageText {
    unsigned cp;
    const char *dbc;        // a double-byte character
    const char *trail5c;    // lead byte + 0x5C
    int trail5c_len;        // what os_mblen says of it: 2 when 0x5C is a trail byte there
};

const CodePageText kTexts[] = {
    {932, "\x82\xA0", "\x95\x5C", 2},   // HIRAGANA A; a kanji whose trail is '\\'
    {936, "\xD6\xD0", "\x81\x5C", 2},
    {949, "\xB0\xA1", "\xB0\x5C", -1},  // 0x5C is no trail byte in 949
    {950, "\xA4\x40", "\xA5\x5C", 2},
};

const CodePageText *current_text()
{
    for (const CodePageText &t : kTexts)
        if (t.cp == lwtest::system_acp())
            return &t;
    return nullptr;
}

} // namespace

TEST(CharState, FollowsTheSystem)
{
    const int dbcs = ::GetSystemMetrics(SM_DBCSENABLED);
    EXPECT_EQ(os_is_dbcs_on(), dbcs);
    EXPECT_EQ(os_get_encoding_method(), dbcs != 0 ? 1 : 0);
    const int expected = os_get_os_lang() == OS_LANG_ENGLISH ? 0 : (dbcs != 0 ? 2 : 1);
    EXPECT_EQ(xeOsCharsetType, expected);
    EXPECT_EQ(xeOsCharsetType_unix, 0);
    // The runtime's _mbs functions follow the locale selected.
    if (lwtest::system_is_dbcs()) {
        EXPECT_EQ(static_cast<unsigned>(_getmbcp()), lwtest::system_acp());
    }
}

// The locale argument changes what the runtime reports, not the system facts; a refused
// locale leaves the one in force, and the state is derived from that.
TEST(CharState, RefusedLocaleKeepsTheOneInForce)
{
    LW_REQUIRE_DBCS();
    const CodePageText *t = current_text();
    ASSERT_NE(t, nullptr);
    const int type = xeOsCharsetType;

    ASSERT_NE(os_setlocale(LC_ALL, "C"), nullptr);
    EXPECT_NE(os_mblen(t->dbc, 2), 2) << "the C locale has no double-byte characters";
    EXPECT_EQ(os_setlocale(LC_ALL, "no such locale"), nullptr);
    EXPECT_NE(os_mblen(t->dbc, 2), 2);
    EXPECT_EQ(xeOsCharsetType, type);

    ASSERT_NE(os_setlocale(LC_ALL, ""), nullptr);
    EXPECT_EQ(os_mblen(t->dbc, 2), 2);
    EXPECT_EQ(static_cast<unsigned>(_getmbcp()), lwtest::system_acp());
}

// The folding table follows the locale in force: in "C" only ASCII letters fold.
TEST(CharState, TablesFollowTheLocaleInForce)
{
    if (lwtest::system_acp() != 1252)
        GTEST_SKIP() << "needs code page 1252";
    ASSERT_NE(os_setlocale(LC_ALL, "C"), nullptr);
    EXPECT_NE(os_stricmp("\xC9", "\xE9"), 0);
    EXPECT_EQ(os_setlocale(LC_ALL, "no such locale"), nullptr);
    EXPECT_NE(os_stricmp("\xC9", "\xE9"), 0) << "still the C locale's table";
    ASSERT_NE(os_setlocale(LC_ALL, ""), nullptr);
    EXPECT_EQ(os_stricmp("\xC9", "\xE9"), 0) << "E WITH ACUTE folds in the user's locale";
    EXPECT_EQ(os_stricmp("ABC", "abc"), 0);
}

TEST(Mblen, AnyLocale)
{
    EXPECT_EQ(os_mblen(nullptr, 5), 0);
    EXPECT_EQ(os_mblen("", 5), 0);
    EXPECT_EQ(os_mblen("a", 0), 0);
    EXPECT_EQ(os_mblen("a", 1), 1);
    EXPECT_EQ(os_mblen("ab", -1), 1);
    EXPECT_EQ(os_mblen("\\", 1), 1);
}

TEST(Mblen, SingleByteSystemSeesBytes)
{
    if (lwtest::system_is_dbcs())
        GTEST_SKIP() << "single-byte system only";
    EXPECT_EQ(os_mblen("\x82\xA0", 2), 1);
    EXPECT_EQ(os_mblen("\xE9", 1), 1);
}

TEST(Mblen, DoubleByteCharacters)
{
    LW_REQUIRE_DBCS();
    const CodePageText *t = current_text();
    ASSERT_NE(t, nullptr) << "no sample text for code page " << lwtest::system_acp();
    const std::string dbc = t->dbc;
    struct Case {
        const char *name;
        std::string text;
        int n;
        int expected;
    };
    const Case cases[] = {
        {"pair", dbc, 2, 2},
        {"pairBeforeText", dbc + "x", 5, 2},
        {"pairCutByN", dbc, 1, -1},
        {"leadBeforeTerminator", dbc.substr(0, 1), 5, -1},
        {"leadBeforeSpace", dbc.substr(0, 1) + " ", 5, -1},
        {"leadBeforeControl", dbc.substr(0, 1) + "\x01", 5, -1},
        {"trail5C", t->trail5c, 2, t->trail5c_len},
        {"asciiAfterPair", "a" + dbc, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(os_mblen(c.text.c_str(), c.n), c.expected);
    }
}

// The results at the terminator and on a broken pair, per mode.
TEST(CharLen, TerminatorAndBrokenPair)
{
    const bool mb = lwtest::system_is_dbcs();
    int kind = 0;

    EXPECT_EQ(os_char_len("", 2), 1);
    EXPECT_EQ(os_char_len_set_cs_type("", 2, &kind), 1);
    EXPECT_EQ(kind, mb ? OS_CS_KIND_MULTI : OS_CS_KIND_SINGLE);
    kind = 0;
    EXPECT_EQ(os_mblen_set_cs_type("", 2, &kind), mb ? 0 : 1);
    EXPECT_EQ(kind, mb ? OS_CS_KIND_MULTI : OS_CS_KIND_SINGLE);
    EXPECT_EQ(os_char_len("abc", 3), 1);

    if (!mb)
        return;
    const CodePageText *t = current_text();
    ASSERT_NE(t, nullptr);
    const std::string lead_only(t->dbc, 1);
    EXPECT_EQ(os_char_len(t->dbc, 2), 2);
    EXPECT_EQ(os_char_len(t->dbc, 1), 1);
    EXPECT_EQ(os_char_len(lead_only.c_str(), 2), 1);
    EXPECT_EQ(os_char_len_set_cs_type(lead_only.c_str(), 2, &kind), 1);
    EXPECT_EQ(kind, OS_CS_KIND_MULTI);
    EXPECT_EQ(os_char_len_set_cs_type(t->dbc, 2, &kind), 2);
    EXPECT_EQ(os_mblen_set_cs_type(lead_only.c_str(), 2, &kind), -1);
    EXPECT_EQ(os_mblen_set_cs_type(t->dbc, 2, &kind), 2);
}

TEST(CanBeTrailByte, FixedRange)
{
    struct Case {
        int byte;
        int expected;
    };
    static const Case kCases[] = {
        {0x3F, 0}, {0x40, 1}, {0x5C, 1}, {0x7E, 1}, {0x7F, 0}, {0x80, 1},
        {0xFC, 1}, {0xFD, 0}, {0x00, 0}, {0x140, 1}, {0x17F, 0}, {-1, 0},
    };
    for (const Case &c : kCases)
        EXPECT_EQ(os_canbe_trail_byte(c.byte), c.expected) << std::hex << c.byte;
}

TEST(Csinc, StepsBySystemLeadBytes)
{
    EXPECT_EQ(os_csinc(nullptr), nullptr);
    EXPECT_EQ(os_csninc(nullptr, 3), nullptr);
    const char *empty = "";
    EXPECT_EQ(os_csinc(empty), empty + 1);
    const char *abc = "abc";
    EXPECT_EQ(os_csninc(abc, 0), abc);
    EXPECT_EQ(os_csninc(abc, 2), abc + 2);
    EXPECT_EQ(os_csninc(abc, 5), abc + 3);

    const bool mb = lwtest::system_is_dbcs();
    const CodePageText *t = current_text();
    if (!mb || t == nullptr)
        return;
    const std::string s = std::string(t->dbc) + t->trail5c + "x";
    EXPECT_EQ(os_csinc(s.c_str()), s.c_str() + 2);
    // 0x5C lies in the fixed trail range even where the code page has no such pair.
    EXPECT_EQ(os_csninc(s.c_str(), 2), s.c_str() + 4);
    EXPECT_EQ(os_csninc(s.c_str(), 9), s.c_str() + 5);
    const std::string broken = std::string(t->dbc, 1) + " x";
    EXPECT_EQ(os_csinc(broken.c_str()), broken.c_str() + 1);
    const std::string lone(t->dbc, 1);
    EXPECT_EQ(os_csinc(lone.c_str()), lone.c_str() + 1);
}

TEST(PointTo, LeadAndTrailPositions)
{
    EXPECT_EQ(os_is_point_to_lead_byte(nullptr, "a"), 0);
    EXPECT_EQ(os_is_point_to_trail_byte("a", nullptr), 0);
    const char *ascii = "a\\b";
    EXPECT_EQ(os_is_point_to_trail_byte(ascii, ascii + 1), 0);
    EXPECT_EQ(os_is_point_to_lead_byte(ascii, ascii), 0);

    const CodePageText *t = current_text();
    if (!lwtest::system_is_dbcs() || t == nullptr) {
        // Single-byte systems: a byte that would be a lead byte elsewhere is just a byte.
        const char *s = "\x95\x5C" "b";
        EXPECT_EQ(os_is_point_to_lead_byte(s, s), 0);
        EXPECT_EQ(os_is_point_to_trail_byte(s, s + 1), 0);
        return;
    }
    // "a" DBC DBC(trail 0x5C) "b" LEAD <terminator>
    const std::string s = std::string("a") + t->dbc + t->trail5c + "b" + std::string(t->dbc, 1);
    const char *p = s.c_str();
    struct Case {
        int offset;
        int lead;
        int trail;
    };
    static const Case kCases[] = {
        {0, 0, 0}, {1, -1, 0}, {2, 0, -1}, {3, -1, 0}, {4, 0, -1}, {5, 0, 0}, {6, -1, 0},
        {7, 0, -1},  // the terminator after a lone lead byte counts as its trail
        {8, 0, 0},   // past the terminator
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(os_is_point_to_lead_byte(p, p + c.offset), c.lead);
        EXPECT_EQ(os_is_point_to_trail_byte(p, p + c.offset), c.trail);
    }
    EXPECT_EQ(os_is_point_to_trail_byte(p, p), 0);
    EXPECT_EQ(os_is_point_to_lead_byte(p + 1, p), 0) << "position before the start";
}
