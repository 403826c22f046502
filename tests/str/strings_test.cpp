/*
 * Tests the os_ string functions for comparing, searching, counting, copying, changing case,
 * duplicating, replacing, joining and tokenizing, on single-byte and double-byte system code
 * pages. The ASCII tests run in every mode. MultibyteStr builds strings from a double-byte
 * character T whose trail byte c is also an ASCII byte, so a byte-wise search would find c inside
 * T; the tests check that each function steps over whole characters instead. The single-byte tests
 * skip on double-byte systems, and MultibyteStr requires a double-byte code page through
 * LW_REQUIRE_DBCS. The tokenizer tests also check that the position is kept per thread and across
 * locale changes.
 */
#include "os/core/os_layer.h"
#include "strtest.h"

#include <gtest/gtest.h>

#include <clocale>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Reduces a comparison result to -1, 0 or 1, so cases compare only the direction of the
// stricmp-style results.
int sign(int v) { return (v > 0) - (v < 0); }

// Offset of a result pointer in s, or -1 for null.
long at(const char *s, const char *hit) { return hit == nullptr ? -1 : static_cast<long>(hit - s); }

} // namespace

// ---- both modes: ASCII text behaves the same --------------------------------------------

TEST(StrCompare, AsciiInEveryMode)
{
    struct Case {
        const char *a;
        const char *b;
        int cmp;    // os_strcmp
        int icmp;   // sign of os_stricmp
    };
    // os_strcmp is checked for exactly -1, 0 or 1. "a" against "B" is 1 by raw bytes, since 'a'
    // (0x61) is above 'B' (0x42), but -1 ignoring case, since a comes before b.
    static const Case kCases[] = {
        {"abc", "abc", 0, 0}, {"abc", "abd", -1, -1}, {"abd", "abc", 1, 1},
        {"", "a", -1, -1},    {"a", "", 1, 1},        {"ABC", "abc", -1, 0},
        {"Hello", "hELLO", -1, 0}, {"a", "B", 1, -1}, {"a_", "A[", 1, 1},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(os_strcmp(c.a, c.b), c.cmp);
        EXPECT_EQ(sign(os_stricmp(c.a, c.b)), c.icmp);
        // A limit of 100 is longer than every string here, so the limited forms must agree with
        // the unlimited ones.
        EXPECT_EQ(sign(os_strnicmp(c.a, c.b, 100, 0)), c.icmp);
        EXPECT_EQ(sign(os_strncmp(c.a, c.b, 100, 0)), c.cmp);
    }
    EXPECT_EQ(os_strnicmp("ABC", "abd", 2, 0), 0);
    EXPECT_LT(os_strnicmp("ABC", "abd", 3, 0), 0);
    // A limit of 0 compares nothing and gives 0 whatever the strings are.
    EXPECT_EQ(os_strnicmp("abc", "xyz", 0, 1), 0);
    EXPECT_EQ(os_strncmp("abc", "abd", 2, 0), 0);
    // A negative limit is no limit (the runtime's size_t view).
    EXPECT_LT(os_strnicmp("abc", "ABD", -1, 0), 0);
    EXPECT_EQ(os_strnicmp("abc", "ABC", -1, 0), 0);
    EXPECT_LT(os_strncmp("abc", "abd", -1, 0), 0);
}

TEST(StrCompare, SingleByteValues)
{
    if (strtest::multibyte())
        GTEST_SKIP() << "single-byte system only";
    // Bytes compare as unsigned, so 0xE9 is above 'a'. stricmp returns the difference of the
    // lowercased bytes, for example 'a' - 'c' = -2. "x\xFF" against "X" gives 0xFF because the
    // second string has already ended.
    EXPECT_EQ(os_strcmp("\xE9", "a"), 1) << "unsigned bytes";
    EXPECT_EQ(os_stricmp("a", "C"), 'a' - 'c') << "difference of folded bytes";
    EXPECT_EQ(os_strnicmp("x\xFF", "X", 5, 0), 0xFF);
}

TEST(StrSearch, AsciiInEveryMode)
{
    const char *s = "x\\y\\z";
    EXPECT_EQ(at(s, os_strchr(s, '\\')), 1);
    EXPECT_EQ(at(s, os_strrchr(s, '\\')), 3);
    EXPECT_EQ(os_reverse_find(s, '\\'), 3);
    EXPECT_EQ(os_reverse_find(s, '/'), -1);
    EXPECT_EQ(os_strchr(s, '/'), nullptr);
    // Searching for 0 finds the terminator at offset 5, as strchr does.
    EXPECT_EQ(at(s, os_strchr(s, 0)), 5);
    EXPECT_EQ(at(s, os_strstr(s, "y\\")), 2);
    // An empty needle matches at the start.
    EXPECT_EQ(at(s, os_strstr(s, "")), 0);
    EXPECT_EQ(os_strstr(s, "zz"), nullptr);

    const char *p = "a,b;c";
    EXPECT_EQ(at(p, os_strpbrk(p, ";,")), 1);
    // strrpbrk gives the last byte from the set, here ';' at offset 3.
    EXPECT_EQ(at(p, os_strrpbrk(p, ",;")), 3);
    EXPECT_EQ(os_strrpbrk(p, "!"), nullptr);
    const char *q = "a,b,";
    EXPECT_EQ(at(q, os_strrpbrk(q, ",")), 3) << "a hit on the final byte ends the search";
    // strspn counts the leading run made only of set bytes: "aab" and then 'x' stops it at 3.
    EXPECT_EQ(os_strspn("aabxa", "ab"), 3u);
    EXPECT_EQ(os_strspn("xab", "ab"), 0u);

    EXPECT_EQ(os_is_last_char("dir\\", '\\'), 1);
    EXPECT_EQ(os_is_last_char("dir", '\\'), 0);
    EXPECT_EQ(os_is_last_char("", '\\'), 0);
    // "a\b" ends in 'b', so the low byte 0x5C of 0x15C finds no match at the end.
    EXPECT_EQ(os_is_last_char("a\\b", 0x15C), 0);
    EXPECT_EQ(os_is_last_char("ab\\", 0x15C), 1) << "only the low 8 bits count";

    EXPECT_EQ(os_get_char_count("hello"), 5u);
    EXPECT_EQ(os_get_char_count(""), 0u);
    // The count stops at n bytes or at the terminator, whichever comes first, so 10 on "abc" gives
    // 3.
    EXPECT_EQ(os_get_char_count_in_n_bytes("abc", 0), 0u);
    EXPECT_EQ(os_get_char_count_in_n_bytes("abc", 2), 2u);
    EXPECT_EQ(os_get_char_count_in_n_bytes("abc", 10), 3u);
}

TEST(StrStri, FindsIgnoringCase)
{
    const char *s = "Hello World";
    EXPECT_EQ(at(s, os_strstri(s, "WORLD")), 6);
    EXPECT_EQ(at(s, os_strstri(s, "o w")), 4);
    EXPECT_EQ(os_strstri(s, "planet"), nullptr);
    // A needle longer than the text gives null.
    EXPECT_EQ(os_strstri("ab", "abc"), nullptr);
    // Past the stack buffer the scratch copy comes from the heap.
    std::string big(9000, 'x');
    big += "NeedLe";
    // The match at offset 9000 is found through the heap copy.
    EXPECT_EQ(at(big.c_str(), os_strstri(big.c_str(), "needle")), 9000);
}

TEST(StrCopy, Strncpyz)
{
    char buf[16];
    std::memset(buf, '#', sizeof buf);
    // size counts the terminator. It returns dst like strncpy, even when nothing is written.
    EXPECT_EQ(os_strncpyz(buf, "abc", 0), buf);
    EXPECT_EQ(buf[0], '#') << "size 0 writes nothing";
    os_strncpyz(buf, "abc", 1);
    EXPECT_STREQ(buf, "");
    // Size 4 leaves room for three bytes of "abcdef" plus the terminator.
    os_strncpyz(buf, "abcdef", 4);
    EXPECT_STREQ(buf, "abc");
    std::memset(buf, '#', sizeof buf);
    os_strncpyz(buf, "ab", 4);
    EXPECT_STREQ(buf, "ab");
    EXPECT_EQ(buf[3], '\0') << "zero-padded like strncpy";
    EXPECT_EQ(buf[4], '#') << "nothing past size";
}

TEST(StrCopy, StrncpyAndStrncat)
{
    char buf[16];
    std::memset(buf, '#', sizeof buf);
    // os_strncpy pads with zeros up to the count and writes nothing beyond it, so the sixth byte
    // stays '#'.
    os_strncpy(buf, "ab", 5, 0);
    EXPECT_EQ(std::string(buf, 6), std::string("ab\0\0\0#", 6));
    std::memset(buf, '#', sizeof buf);
    os_strncpy(buf, "ab", -1, 0);
    EXPECT_EQ(buf[0], '#') << "a negative size copies nothing";
    std::strcpy(buf, "ab");
    // os_strncat appends at most count bytes and then a terminator, so "ab" plus two bytes of
    // "cdef" is "abcd".
    os_strncat(buf, "cdef", 2, 0);
    EXPECT_STREQ(buf, "abcd");
    os_strncat(buf, "", 2, 0);
    EXPECT_STREQ(buf, "abcd");
}

TEST(StrCase, CharLowerUpperInPlace)
{
    char s[] = "MiXeD 1";
    // Both convert in place and return their argument; the digit and the space pass through
    // unchanged.
    EXPECT_EQ(os_tolower(s), s);
    EXPECT_STREQ(s, "mixed 1");
    EXPECT_EQ(os_toupper(s), s);
    EXPECT_STREQ(s, "MIXED 1");
}

TEST(StrDup, CopyAndFree)
{
    char *p = os_strdup("copy me");
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, "copy me");
    os_strdup_free(p);
    // Free accepts null as well as a string from os_strdup.
    os_strdup_free(nullptr);
}

TEST(StrReplace, Cases)
{
    struct Case {
        const char *name;
        const char *src;
        const char *find;
        const char *rep;
        const char *expected;
    };
    // Matches are found left to right without overlap, so "aaa" with "aa" gives "Xa". Inserted
    // text is not searched again. An empty pattern gives an empty result, not the source.
    static const Case kCases[] = {
        {"dots", "a.b.c", ".", "::", "a::b::c"},
        {"noOverlap", "aaa", "aa", "X", "Xa"},
        {"replacedTextNotSearched", "ab", "a", "aa", "aab"},
        {"emptyPattern", "abc", "", "x", ""},
        {"emptySource", "", "a", "x", ""},
        {"noHit", "abc", "z", "x", "abc"},
        {"toEmpty", "a-b-", "-", "", "ab"},
        {"whole", "abc", "abc", "", ""},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        // "garbage" shows that dst is overwritten even when the result is empty.
        char dst[64] = "garbage";
        EXPECT_EQ(os_replace_str(c.src, dst, c.find, c.rep), OS_RC_SUCCESS);
        EXPECT_STREQ(dst, c.expected);
    }
    char dst[8];
    // Any null argument returns OS_RC_NULL_ARG.
    EXPECT_EQ(os_replace_str(nullptr, dst, "a", "b"), OS_RC_NULL_ARG);
    EXPECT_EQ(os_replace_str("a", nullptr, "a", "b"), OS_RC_NULL_ARG);
    EXPECT_EQ(os_replace_str("a", dst, nullptr, "b"), OS_RC_NULL_ARG);
    EXPECT_EQ(os_replace_str("a", dst, "a", nullptr), OS_RC_NULL_ARG);
}

TEST(StrManyToOne, Cases)
{
    static const char *const kGreek[] = {"alpha", "beta", "gamma", nullptr};
    static const char *const kGap[] = {"a", "", "b", nullptr};
    static const char *const kTrailingEmpty[] = {"a", "", nullptr};
    static const char *const kEmpty[] = {nullptr};
    struct Case {
        const char *name;
        const char *const *list;
        const char *sep;
        unsigned size;
        const char *expected;
    };
    // size counts the terminator. At 12, "alpha, beta" (11 bytes) fits, but neither another
    // separator nor the "..." marker does. At 11 it no longer fits, so "alpha, " is followed by
    // "..." (10 bytes). At 10 the marker is dropped too. An empty item in the middle adds no
    // separator, but a trailing empty one leaves the separator before it.
    static const Case kCases[] = {
        {"fits", kGreek, ", ", 100, "alpha, beta, gamma"},
        {"separatorDoesNotFit", kGreek, ", ", 12, "alpha, beta"},
        {"marker", kGreek, ", ", 11, "alpha, ..."},
        {"noRoomForMarker", kGreek, ", ", 10, "alpha, "},
        {"exactFit", kGreek, ", ", 19, "alpha, beta, gamma"},
        {"oneShort", kGreek, ", ", 18, "alpha, beta, ..."},
        {"emptySkipped", kGap, ",", 10, "a,b"},
        {"trailingEmpty", kTrailingEmpty, ",", 10, "a,"},
        {"nullSeparator", kGreek, nullptr, 100, "alphabetagamma"},
        {"emptyList", kEmpty, ",", 10, ""},
        {"sizeOne", kGreek, ",", 1, ""},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        char dst[128];
        // Filling with '#' shows that the output is terminated; the check after the call keeps it
        // below size.
        std::memset(dst, '#', sizeof dst);
        os_str_many_to_one(dst, c.size, c.list, c.sep);
        EXPECT_STREQ(dst, c.expected);
        EXPECT_LT(std::strlen(dst), c.size);
    }
    char dst[4] = "xyz";
    // A null list writes an empty string.
    os_str_many_to_one(dst, sizeof dst, nullptr, ",");
    EXPECT_STREQ(dst, "");
    // A null dst is tolerated.
    os_str_many_to_one(nullptr, 4, kGreek, ",");
    dst[0] = 'q';
    os_str_many_to_one(dst, 0, kGreek, ",");
    EXPECT_EQ(dst[0], 'q') << "size 0 has no room for anything";
}

// The position survives a change of the character state between calls: one tokenizer
// keeps it, whichever state the call finds.
TEST(StrTok, PositionSurvivesAChangeOfCharacterState)
{
    char text[] = "a b c";
    // os_setlocale returns null on failure, so the ASSERT stops before tokenizing under an unknown
    // state.
    ASSERT_NE(os_setlocale(LC_ALL, "C"), nullptr);
    EXPECT_STREQ(os_strtok(text, " "), "a");
    ASSERT_NE(os_setlocale(LC_ALL, ""), nullptr);
    EXPECT_STREQ(os_strtok(nullptr, " "), "b");
    ASSERT_NE(os_setlocale(LC_ALL, "C"), nullptr);
    EXPECT_STREQ(os_strtok(nullptr, " "), "c");
    EXPECT_EQ(os_strtok(nullptr, " "), nullptr);
    ASSERT_NE(os_setlocale(LC_ALL, ""), nullptr);
    // A null delimiter set returns null even when new text is given.
    EXPECT_EQ(os_strtok(text, nullptr), nullptr);
}

TEST(StrTok, TokensAndPerThreadPosition)
{
    char text[] = ",a,,bc;d";
    std::vector<std::string> tokens;
    // Leading and repeated delimiters produce no empty tokens, so ",a,,bc;d" gives a, bc and d.
    for (char *t = os_strtok(text, ",;"); t != nullptr; t = os_strtok(nullptr, ",;")) {
        tokens.emplace_back(t);
        if (tokens.size() == 1) {
            // Another thread tokenizing its own text leaves this thread's position alone.
            std::thread([] {
                char other[] = "x y";
                EXPECT_STREQ(os_strtok(other, " "), "x");
                EXPECT_STREQ(os_strtok(nullptr, " "), "y");
                EXPECT_EQ(os_strtok(nullptr, " "), nullptr);
            }).join();
        }
    }
    EXPECT_EQ(tokens, (std::vector<std::string>{"a", "bc", "d"}));
}

// ---- the cases that break byte-wise code: trail bytes equal to searched bytes ---------

class MultibyteStr : public testing::Test {
protected:
    void SetUp() override
    {
        // ascii_trail supplies the sample for the system code page. os_mblen returning 2 confirms
        // T really is one two-byte character before any test relies on it.
        LW_REQUIRE_DBCS();
        t_ = strtest::ascii_trail();
        ASSERT_NE(t_, nullptr) << "no sample for code page " << lwtest::system_acp();
        T = t_->dbc;
        c = t_->trail;
        C = std::string(1, c);
        lead = T.substr(0, 1);
        ASSERT_EQ(os_mblen(T.c_str(), 2), 2) << "the sample must be a character";
    }
    const strtest::AsciiTrail *t_ = nullptr;
    std::string T;      // a double-byte character whose trail byte is c
    char c = 0;
    std::string C;      // c as a string
    std::string lead;   // T's lead byte alone
};

TEST_F(MultibyteStr, SearchesSkipTrailBytes)
{
    const std::string s1 = T + "b" + C + "d";
    // In T b c d, the byte c sits at offset 1 (T's trail) and at offset 3; only offset 3 is a
    // character.
    EXPECT_EQ(at(s1.c_str(), os_strchr(s1.c_str(), c)), 3);
    const std::string s2 = C + T;
    // In C T, the last c byte is T's trail at offset 2, so the reverse search must stop at offset
    // 0.
    EXPECT_EQ(at(s2.c_str(), os_strrchr(s2.c_str(), c)), 0);
    EXPECT_EQ(os_reverse_find(s2.c_str(), c), 0);
    EXPECT_EQ(os_strchr(T.c_str(), c), nullptr);
    const std::string s3 = T + "x" + C + "x";
    EXPECT_EQ(at(s3.c_str(), os_strstr(s3.c_str(), (C + "x").c_str())), 3);
    EXPECT_EQ(os_strstr(T.c_str(), C.c_str()), nullptr);
    // T itself as a needle matches at offset 0.
    EXPECT_EQ(at(s3.c_str(), os_strstr(s3.c_str(), T.c_str())), 0);
    // A double-byte code is searched as one character.
    const std::string s4 = "ab" + T;
    // A double-byte character is passed as (lead << 8) | trail.
    const int code = (static_cast<unsigned char>(T[0]) << 8) | static_cast<unsigned char>(T[1]);
    EXPECT_EQ(at(s4.c_str(), os_strchr(s4.c_str(), code)), 2);
    EXPECT_EQ(at(s4.c_str(), os_strrchr(s4.c_str(), code)), 2);
    EXPECT_EQ(os_strchr(s4.c_str(), static_cast<unsigned char>(T[0])), nullptr) << "a lead byte alone is no character";
    const std::string lone = "a" + lead;
    EXPECT_EQ(at(lone.c_str(), os_strchr(lone.c_str(), 0)), 2) << "the terminator, as strchr";
    // A lead byte at the end with no trail after it is not found as a character either.
    EXPECT_EQ(os_strchr(lone.c_str(), static_cast<unsigned char>(lead[0])), nullptr);

    EXPECT_EQ(at(s1.c_str(), os_strpbrk(s1.c_str(), C.c_str())), 3);
    // With T in the set, the whole character at offset 0 is the first hit.
    EXPECT_EQ(at(s1.c_str(), os_strpbrk(s1.c_str(), T.c_str())), 0);
    EXPECT_EQ(at(s1.c_str(), os_strrpbrk(s1.c_str(), C.c_str())), 3);
    // After a double-byte hit the search goes on after the whole character, never at its
    // trail byte (which equals c here).
    const std::string both = T + C;
    const std::string s6 = T + "x";
    EXPECT_EQ(at(s6.c_str(), os_strrpbrk(s6.c_str(), both.c_str())), 0);
    const std::string s7 = T + T + "x" + T;
    // T sits at offsets 0, 2 and 5, and 'x' at 4; the answer is the last T at 5, not its trail at
    // 6.
    EXPECT_EQ(at(s7.c_str(), os_strrpbrk(s7.c_str(), both.c_str())), 5);
    const std::string s8 = T + "x" + C;
    EXPECT_EQ(at(s8.c_str(), os_strrpbrk(s8.c_str(), both.c_str())), 3);
    // strspn counts bytes: two whole T characters make 4. In C T only the leading c counts, since
    // T's trail byte is not taken as c.
    EXPECT_EQ(os_strspn((T + T + "x").c_str(), T.c_str()), 4u);
    EXPECT_EQ(os_strspn((C + T).c_str(), C.c_str()), 1u);

    EXPECT_EQ(os_is_last_char(T.c_str(), c), 0) << "a final trail byte is not the character";
    EXPECT_EQ(os_is_last_char((T + C).c_str(), c), 1);

    const std::string s5 = T + "ABc";
    // Case folding applies to the ASCII after T, which is found at offset 2.
    EXPECT_EQ(at(s5.c_str(), os_strstri(s5.c_str(), "abC")), 2);
}

TEST_F(MultibyteStr, CountsCharacters)
{
    // Two T characters plus two ASCII letters count as four characters.
    EXPECT_EQ(os_get_char_count((T + "ab" + T).c_str()), 4u);
    EXPECT_EQ(os_get_char_count(("a" + lead).c_str()), 1u) << "a lead byte before the terminator";
    const std::string s = T + "a";
    // A limit that ends inside T counts nothing for it: 1 byte gives 0 and 2 bytes give 1.
    EXPECT_EQ(os_get_char_count_in_n_bytes(s.c_str(), 1), 0u);
    EXPECT_EQ(os_get_char_count_in_n_bytes(s.c_str(), 2), 1u);
    EXPECT_EQ(os_get_char_count_in_n_bytes(s.c_str(), 3), 2u);
    EXPECT_EQ(os_get_char_count_in_n_bytes(s.c_str(), 9), 2u);
    EXPECT_EQ(os_get_char_count_in_n_bytes(("a" + lead).c_str(), 9), 1u);
}

TEST_F(MultibyteStr, ComparesByCharacter)
{
    EXPECT_EQ(os_strcmp(T.c_str(), T.c_str()), 0);
    EXPECT_EQ(os_strcmp("a", T.c_str()), -1);
    EXPECT_EQ(os_strcmp(T.c_str(), "a"), 1);
    EXPECT_EQ(os_strcmp(("x" + lead).c_str(), "x"), 0) << "an incomplete pair compares as the end";
    EXPECT_EQ(os_strcmp((T + "a").c_str(), (T + "b").c_str()), -1);
    // The limit is in bytes: 2 covers only T, so the differing byte after it is outside the
    // comparison, while 3 reaches it.
    EXPECT_EQ(os_strncmp((T + "a").c_str(), (T + "b").c_str(), 2, 0), 0);
    EXPECT_LT(os_strncmp((T + "a").c_str(), (T + "b").c_str(), 3, 0), 0);
    EXPECT_EQ(os_stricmp((T + "ABC").c_str(), (T + "abc").c_str()), 0);
    EXPECT_EQ(os_strnicmp((T + "AB").c_str(), (T + "aBx").c_str(), 4, 0), 0);

    // Fullwidth letters are converted to the system code page; they must come out as two bytes for
    // these comparisons to mean anything.
    const std::string wide_a = strtest::acp(L"\xFF21");    // FULLWIDTH LATIN CAPITAL A
    const std::string wide_small_a = strtest::acp(L"\xFF41");
    const std::string wide_b = strtest::acp(L"\xFF22");
    ASSERT_EQ(wide_a.size(), 2u);
    // The case-insensitive compare folds fullwidth letters as well, while os_strcmp sees them as
    // different.
    EXPECT_EQ(os_stricmp(("x" + wide_a).c_str(), ("X" + wide_small_a).c_str()), 0);
    EXPECT_EQ(os_strnicmp(wide_a.c_str(), wide_small_a.c_str(), 2, 0), 0);
    EXPECT_NE(os_strcmp(wide_a.c_str(), wide_small_a.c_str()), 0);
    EXPECT_EQ(os_stricmp(wide_a.c_str(), wide_b.c_str()), -1);
}

TEST_F(MultibyteStr, CopiesNeverSplitPairs)
{
    char buf[16];
    std::memset(buf, '#', sizeof buf);
    os_strncpyz(buf, ("ab" + T).c_str(), 4);
    EXPECT_STREQ(buf, "ab") << "the pair across size-2 and size-1 is left out";
    os_strncpyz(buf, ("ab" + T).c_str(), 5);
    EXPECT_EQ(std::string(buf), "ab" + T);

    std::memset(buf, '#', sizeof buf);
    // A count of 2 ends inside T, so only 'a' is copied and the second byte is zero-filled; buf[2]
    // stays '#'.
    os_strncpy(buf, ("a" + T).c_str(), 2, 0);
    EXPECT_EQ(std::string(buf, 3), std::string("a\0#", 3));

    std::strcpy(buf, ("x" + lead).c_str());
    os_strncat(buf, T.c_str(), 10, 0);
    EXPECT_EQ(std::string(buf), "x" + T) << "the lone lead byte ending dst is dropped";
    std::strcpy(buf, "x");
    // A count of 2 on "a" followed by T takes 'a' and stops before splitting T.
    os_strncat(buf, ("a" + T).c_str(), 2, 0);
    EXPECT_STREQ(buf, "xa");
}

TEST_F(MultibyteStr, TokensAndReplace)
{
    // T's trail byte equals the delimiter, yet it stays inside the first token.
    std::string text = T + C + "a" + C + C + "b";
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back('\0');
    std::vector<std::string> tokens;
    for (char *t = os_strtok(buf.data(), C.c_str()); t != nullptr; t = os_strtok(nullptr, C.c_str()))
        tokens.emplace_back(t);
    EXPECT_EQ(tokens, (std::vector<std::string>{T, "a", "b"}));

    char dst[32];
    // Only the standalone c is replaced; T keeps its trail byte.
    EXPECT_EQ(os_replace_str((T + C + T).c_str(), dst, C.c_str(), "/"), OS_RC_SUCCESS);
    EXPECT_EQ(std::string(dst), T + "/" + T);
}

TEST(SingleByteStr, TrailBytesAreBytes)
{
    if (strtest::multibyte())
        GTEST_SKIP() << "single-byte system only";
    // On a single-byte system the same bytes are two separate characters. So the backslash is
    // found at offset 1, three characters are counted, and strncpyz may end the copy right after
    // 0x95.
    const char *s = "\x95\x5C" "b";
    EXPECT_EQ(at(s, os_strchr(s, '\\')), 1);
    EXPECT_EQ(os_get_char_count(s), 3u);
    EXPECT_EQ(os_is_last_char("\x95\x5C", '\\'), 1);
    char buf[8];
    os_strncpyz(buf, "ab\x95\x5C", 4);
    EXPECT_STREQ(buf, "ab\x95");
}
