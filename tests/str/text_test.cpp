/*
 * Exercises the os_ layer's text routines: identifier checks, white-space scans, line escapes, a
 * full-width folding copy and slash conversion. Most tests run a table of cases through a routine
 * and compare return codes or, via at(), the offsets of returned pointers. Tests marked
 * LW_REQUIRE_DBCS or LW_REQUIRE_ACP run only on a matching system. They build their double-byte
 * inputs with strtest::acp or strtest::ascii_trail, so the same expectations hold under each code
 * page they cover.
 */
#include "os/core/os_layer.h"
#include "strtest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Maps a pointer returned by a scan to its offset in s, so tables can hold plain numbers; null
// becomes -1. For "  x", a result of s + 2 gives 2.
long at(const char *s, const char *hit) { return hit == nullptr ? -1 : static_cast<long>(hit - s); }

} // namespace

// Runs the same inputs through both checks. They part only on a leading '$', which the C check
// calls a bad character and the vh check a bad start.
TEST(Identifiers, CAndVh)
{
    struct Case {
        const char *text;
        // Signed so that a negative length reaches the vh check; the C check gets it cast to
        // unsigned, a very large value, and must still answer OS_RC_IDENT_LENGTH.
        int len;
        int32_t c_rc;
        int32_t vh_rc;
    };
    static const Case kCases[] = {
        {"_a1", 3, OS_RC_SUCCESS, OS_RC_SUCCESS},
        {"abc", 3, OS_RC_SUCCESS, OS_RC_SUCCESS},
        {"1a", 2, OS_RC_IDENT_BAD_START, OS_RC_IDENT_BAD_START},
        {"9a", 2, OS_RC_IDENT_BAD_START, OS_RC_IDENT_BAD_START},
        {"a-b", 3, OS_RC_IDENT_BAD_CHAR, OS_RC_IDENT_BAD_CHAR},
        {"$a", 2, OS_RC_IDENT_BAD_CHAR, OS_RC_IDENT_BAD_START},
        {"a$", 2, OS_RC_IDENT_BAD_CHAR, OS_RC_IDENT_BAD_CHAR},
        {"ab", 3, OS_RC_IDENT_BAD_CHAR, OS_RC_IDENT_BAD_CHAR},   // the terminator inside len
        {"abc", 1, OS_RC_SUCCESS, OS_RC_SUCCESS},
        {"a", 0, OS_RC_IDENT_LENGTH, OS_RC_IDENT_LENGTH},
        {"a", -1, OS_RC_IDENT_LENGTH, OS_RC_IDENT_LENGTH},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.len));
        EXPECT_EQ(os_is_c_identifier(c.text, static_cast<unsigned>(c.len)), c.c_rc);
        EXPECT_EQ(os_is_vh_identifier(c.text, c.len), c.vh_rc);
    }
    // 63 characters is the longest name either check accepts; 64 is refused as too long.
    const std::string id63(63, 'x');
    const std::string id64(64, 'x');
    EXPECT_EQ(os_is_c_identifier(id63.c_str(), 63), OS_RC_SUCCESS);
    EXPECT_EQ(os_is_c_identifier(id64.c_str(), 64), OS_RC_IDENT_LENGTH);
    EXPECT_EQ(os_is_vh_identifier(id63.c_str(), 63), OS_RC_SUCCESS);
    EXPECT_EQ(os_is_vh_identifier(id64.c_str(), 64), OS_RC_IDENT_LENGTH);
    EXPECT_EQ(os_is_c_identifier(nullptr, 3), OS_RC_INVALID_ARG);
    EXPECT_EQ(os_is_vh_identifier(nullptr, 3), OS_RC_INVALID_ARG);
}

// Each text comes from acp, so its bytes are those of the running double-byte code page.
// pairCutByLen holds only the lead byte of a pair, which the vh check refuses.
TEST(Identifiers, VhByCharacters)
{
    LW_REQUIRE_DBCS();
    using strtest::acp;
    const std::string ideo = acp(L"\x4E2D");
    const std::string low_line = acp(L"\xFF3F");
    const std::string wide_digit = acp(L"\xFF11");
    const std::string wide_excl = acp(L"\xFF01");
    struct Case {
        const char *name;
        std::string text;
        int32_t rc;
    };
    const Case cases[] = {
        {"ideograph", ideo + "_1", OS_RC_SUCCESS},
        {"fullWidthLowLine", low_line + "a", OS_RC_SUCCESS},
        {"leadingWideDigit", wide_digit + "a", OS_RC_IDENT_BAD_START},
        {"laterWideDigit", "a" + wide_digit, OS_RC_SUCCESS},
        {"wideSymbol", "a" + wide_excl, OS_RC_IDENT_BAD_CHAR},
        {"pairCutByLen", "a" + ideo.substr(0, 1), OS_RC_IDENT_BAD_CHAR},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(os_is_vh_identifier(c.text.c_str(), static_cast<int>(c.text.size())), c.rc);
    }
    // s is 'a' plus one two-byte character. len 2 stops after the lead byte, and the C check,
    // given the whole pair, still refuses it.
    const std::string s = "a" + ideo;
    EXPECT_EQ(os_is_vh_identifier(s.c_str(), 2), OS_RC_IDENT_BAD_CHAR) << "len cuts the pair";
    EXPECT_EQ(os_is_c_identifier(s.c_str(), 3), OS_RC_IDENT_BAD_CHAR);
}

TEST(SpaceScans, Ranges)
{
    struct Case {
        const char *text;
        unsigned n;
        long first;     // offsets, -1 for null
        long last;
        // trim is the offset where the trailing white space starts, -1 when there is none;
        // last_char is the offset of the last character in the range.
        long trim;
        long last_char;
    };
    // Trace of "ab  " with n 4: first non-space at 0, last at 1, trailing space from 2, last
    // character at 3. For all-space text trim is 0, while first and last give null.
    static const Case kCases[] = {
        {"ab  ", 4, 0, 1, 2, 3},
        {"ab", 2, 0, 1, -1, 1},
        {"   ", 3, -1, -1, 0, 2},
        {"a b", 3, 0, 2, -1, 2},
        {"  x", 3, 2, 2, -1, 2},
        {"  ", 2, -1, -1, 0, 1},
        {"\tx\r\n", 4, 1, 1, 2, 3},
        {"xy  z", 4, 0, 1, 2, 3},       // the range ends before z
        {"", 0, -1, -1, -1, -1},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(std::string("'") + c.text + "' " + std::to_string(c.n));
        EXPECT_EQ(at(c.text, os_first_non_space(c.text, c.n)), c.first);
        EXPECT_EQ(at(c.text, os_last_non_space(c.text, c.n)), c.last);
        EXPECT_EQ(at(c.text, os_last_trim_trailing_space(c.text, c.n)), c.trim);
        EXPECT_EQ(at(c.text, os_last_char(c.text, c.n)), c.last_char);
    }
    // A terminator inside the range is an ordinary (non-space) byte.
    const char zero[] = {'a', ' ', '\0', ' '};
    // The terminator at offset 2 is the last non-space byte, so n alone bounds the scan.
    EXPECT_EQ(at(zero, os_last_non_space(zero, 4)), 2);
    EXPECT_EQ(os_first_non_space(nullptr, 3), nullptr);
    EXPECT_EQ(os_last_non_space(nullptr, 3), nullptr);
    EXPECT_EQ(os_last_trim_trailing_space(nullptr, 3), nullptr);
    EXPECT_EQ(os_last_char(nullptr, 3), nullptr);
}

TEST(SpaceScans, DoubleByteCharacters)
{
    LW_REQUIRE_DBCS();
    const strtest::AsciiTrail *t = strtest::ascii_trail();
    ASSERT_NE(t, nullptr);
    const std::string T = t->dbc;
    const std::string wide_space = strtest::acp(L"\x3000");
    ASSERT_EQ(wide_space.size(), 2u);
    const std::string s = " " + T + wide_space + " ";   // offsets: 0 ' ', 1 T, 3 space, 5 ' '
    const char *p = s.c_str();
    const unsigned n = static_cast<unsigned>(s.size());
    EXPECT_EQ(at(p, os_first_non_space(p, n)), 1);
    // Both scans land on T at 1, since only white space follows it.
    EXPECT_EQ(at(p, os_last_non_space(p, n)), 1);
    EXPECT_EQ(at(p, os_last_trim_trailing_space(p, n)), 3) << "the ideographic space is white space";
    EXPECT_EQ(at(p, os_last_char(p, n)), 5);
    EXPECT_EQ(at(p, os_last_char(p, 3)), 1) << "the last character is the pair, not its trail";
    EXPECT_EQ(at(p, os_last_char(p, 2)), 1) << "a pair cut by n counts from its lead byte";
    // u is two pairs and no space, so there is nothing to trim, and the last non-space is the
    // second pair's lead byte at 2, not its trail at 3.
    const std::string u = T + T;
    EXPECT_EQ(os_last_trim_trailing_space(u.c_str(), 4), nullptr);
    EXPECT_EQ(at(u.c_str(), os_last_non_space(u.c_str(), 4)), 2);
}

// Writes CR and LF as two-character escapes and converts them back; a null source or destination
// gives OS_RC_NULL_ARG.
TEST(LineEscapes, RoundTrip)
{
    char one[32];
    char many[32];
    EXPECT_EQ(os_many_lines_2_one_line("a\r\nb", one), OS_RC_SUCCESS);
    EXPECT_STREQ(one, "a\\r\\nb");
    EXPECT_EQ(os_one_line_2_many_lines(one, many), OS_RC_SUCCESS);
    EXPECT_STREQ(many, "a\r\nb");
    EXPECT_EQ(os_many_lines_2_one_line("", one), OS_RC_SUCCESS);
    EXPECT_STREQ(one, "");
    EXPECT_EQ(os_many_lines_2_one_line("\n\n", one), OS_RC_SUCCESS);
    EXPECT_STREQ(one, "\\n\\n");
    EXPECT_EQ(os_one_line_2_many_lines("c:\\new\\rx", many), OS_RC_SUCCESS);
    EXPECT_STREQ(many, "c:\new\rx") << "text that was never escaped is converted too";
    EXPECT_EQ(os_many_lines_2_one_line(nullptr, one), OS_RC_NULL_ARG);
    EXPECT_EQ(os_one_line_2_many_lines("x", nullptr), OS_RC_NULL_ARG);
}

// On code page 932 the pair's trail byte is a backslash but belongs to the character, so the 'n'
// after it stays; only the later escape becomes a line feed.
TEST(LineEscapes, TrailBackslashIsNoEscape)
{
    LW_REQUIRE_ACP(932u);
    char many[32];
    EXPECT_EQ(os_one_line_2_many_lines("\x95\x5C" "n\\n", many), OS_RC_SUCCESS);
    EXPECT_STREQ(many, "\x95\x5C" "n\n");
}

TEST(MemMbToSb, SingleByteCopies)
{
    if (strtest::multibyte())
        GTEST_SKIP() << "single-byte system only";
    char dst[8];
    unsigned out = 99;
    EXPECT_EQ(os_mem_mb_to_sb("\x82\x60xyz", 5, dst, sizeof dst, &out), OS_RC_SUCCESS);
    EXPECT_EQ(out, 5u);
    EXPECT_EQ(std::memcmp(dst, "\x82\x60xyz", 5), 0);
    // With dst_size 4 the copy stops after four bytes, reports OS_RC_BUFFER_TOO_SMALL and still
    // sets out to the count copied.
    EXPECT_EQ(os_mem_mb_to_sb("abcdef", 6, dst, 4, &out), OS_RC_BUFFER_TOO_SMALL);
    EXPECT_EQ(out, 4u);
    EXPECT_EQ(os_mem_mb_to_sb(nullptr, 6, dst, 4, &out), OS_RC_INVALID_ARG);
}

TEST(MemMbToSb, FoldsFullWidthForms)
{
    LW_REQUIRE_DBCS();
    using strtest::acp;
    const std::string ab = acp(L"\xFF21\xFF22");
    const std::string space = acp(L"\x3000");
    const std::string ideo = acp(L"\x4E2D");
    const std::string excl = acp(L"\xFF01");    // outside the folded range
    char dst[16];
    unsigned out = 0;
    EXPECT_EQ(os_mem_mb_to_sb(ab.data(), 4, dst, sizeof dst, &out), OS_RC_SUCCESS);
    EXPECT_EQ(std::string(dst, out), "AB");

    // The expected result shows the wide space and the form after it folding to ' ' and '}', while
    // excl, ideo, the embedded zero byte and 'y' are copied unchanged.
    const std::string mixed = "x" + space + acp(L"\xFF5D") + excl + ideo + std::string(1, '\0') + "y";
    EXPECT_EQ(os_mem_mb_to_sb(mixed.data(), static_cast<unsigned>(mixed.size()), dst, sizeof dst, &out),
              OS_RC_SUCCESS);
    EXPECT_EQ(std::string(dst, out), "x }" + excl + ideo + std::string(1, '\0') + "y");

    // A pair that would end exactly at dst + dst_size is not copied.
    EXPECT_EQ(os_mem_mb_to_sb(("a" + ideo).data(), 3, dst, 3, &out), OS_RC_BUFFER_TOO_SMALL);
    EXPECT_EQ(out, 1u);
    EXPECT_EQ(os_mem_mb_to_sb(("a" + ideo).data(), 3, dst, 4, &out), OS_RC_SUCCESS);
    EXPECT_EQ(out, 3u);
    // Folded characters still fit where a pair would not.
    EXPECT_EQ(os_mem_mb_to_sb(ab.data(), 4, dst, 2, &out), OS_RC_SUCCESS);
    EXPECT_EQ(out, 2u);
    EXPECT_EQ(os_mem_mb_to_sb(ab.data(), 4, dst, 1, &out), OS_RC_BUFFER_TOO_SMALL);
    EXPECT_EQ(out, 1u);
    // A pair cut by src_len is copied as bytes, and nothing is read past src_len.
    EXPECT_EQ(os_mem_mb_to_sb(ideo.data(), 1, dst, sizeof dst, &out), OS_RC_SUCCESS);
    EXPECT_EQ(out, 1u);
}

TEST(Slashes, ByOsType)
{
    struct Case {
        const char *in;
        int type;
        const char *out;
    };
    // Windows types, OS_TYPE_UNKNOWN and OS_TYPE_ALL get backslashes; OS_TYPE_LINUX and
    // OS_TYPE_UNIX get forward slashes.
    static const Case kCases[] = {
        {"a/b/c", OS_TYPE_WIN7, "a\\b\\c"},
        {"a/b\\c", OS_TYPE_WIN32, "a\\b\\c"},
        {"a\\b", OS_TYPE_LINUX, "a/b"},
        {"a\\b/c", OS_TYPE_UNIX, "a/b/c"},
        {"a/b", OS_TYPE_UNKNOWN, "a\\b"},
        {"a/b", OS_TYPE_ALL, "a\\b"},   // "All" is not inside UNIX
        {"", OS_TYPE_LINUX, ""},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.in);
        char buf[32];
        // The routine rewrites in place, so each case is first copied out of its read-only
        // literal.
        std::strcpy(buf, c.in);
        os_change_slahses_according_to_os_type(buf, c.type);
        EXPECT_STREQ(buf, c.out);
    }
    // With a null buffer the test passes if the call simply returns.
    os_change_slahses_according_to_os_type(nullptr, OS_TYPE_LINUX);
}

TEST(Slashes, TrailBytesStay)
{
    LW_REQUIRE_DBCS();
    const strtest::AsciiTrail *t = strtest::ascii_trail();
    ASSERT_NE(t, nullptr);
    // Only code pages with a backslash trail byte apply; the 949 entry has 'A' instead.
    if (t->trail != '\\')
        GTEST_SKIP() << "no double-byte character with trail byte 0x5C in this code page";
    std::string path = std::string("dir\\") + t->dbc + "b.txt";
    os_change_slahses_according_to_os_type(path.data(), OS_TYPE_LINUX);
    // The separator after dir changes; the pair's trail byte, also a backslash, stays.
    EXPECT_EQ(path, std::string("dir/") + t->dbc + "b.txt");
}
