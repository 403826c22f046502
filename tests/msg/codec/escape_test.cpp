#include "os/core/os_layer.h"

#include "lwtest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct DecodeCase {
    const char *name;
    const char *in;
    std::string out;
};

const DecodeCase kDecodeCases[] = {
    {"AllFourEscapes", "a\\tb\\\\c\\q", std::string("a\tb\\c\\q")},
    {"LineEnds", "x\\r\\ny", std::string("x\r\ny")},
    {"HexStaysAsWritten", "\\x41", std::string("\\x41")},
    {"BackslashAtEnd", "ab\\", std::string("ab\\")},
    {"BackslashBackslashN", "\\\\n", std::string("\\n")},
    {"Empty", "", std::string()},
};

class Ascii2Binary : public testing::TestWithParam<DecodeCase> {};

TEST_P(Ascii2Binary, Decodes)
{
    const DecodeCase &c = GetParam();
    char out[64];
    std::memset(out, 'Z', sizeof out);
    os_ascii2binary(c.in, out);
    EXPECT_EQ(std::string(out), c.out);
}

INSTANTIATE_TEST_SUITE_P(Cases, Ascii2Binary, testing::ValuesIn(kDecodeCases),
                         [](const testing::TestParamInfo<DecodeCase> &i) { return std::string(i.param.name); });

TEST(Ascii2BinaryInPlace, ShortensWithinTheSameBuffer)
{
    char text[] = "one\\ttwo\\\\three";
    os_ascii2binary(text, text);
    EXPECT_STREQ(text, "one\ttwo\\three");
}

// A double-byte character whose trail byte is a backslash is one character, not an escape.
TEST(Ascii2BinaryDbcs, TrailBackslashIsNoEscape)
{
    LW_REQUIRE_DBCS();
    if (lwtest::system_acp() != 932)
        GTEST_SKIP() << "needs code page 932";
    char out[16];
    os_ascii2binary("\x95\x5C" "n\\n", out);
    EXPECT_STREQ(out, "\x95\x5C" "n\n");
    // A lead byte before the terminator stops there: the terminator is never copied as its
    // trail byte.
    char tail[8];
    std::memset(tail, 'Z', sizeof tail);
    os_ascii2binary("a\x95", tail);
    EXPECT_STREQ(tail, "a\x95");
}

// On a single-byte system the same bytes are a byte followed by an escape.
TEST(Ascii2BinarySbcs, TrailBackslashEscapes)
{
    if (xeOsCharsetType > 1)
        GTEST_SKIP() << "needs a single-byte character-set type";
    char out[16];
    os_ascii2binary("\x95\x5C" "n", out);
    EXPECT_STREQ(out, "\x95\n");
}

} // namespace

namespace {

std::string encode(const char *src, int len, int size)
{
    char out[128];
    std::memset(out, 'Z', sizeof out);
    os_binary2ascii(src, len, out, size);
    EXPECT_EQ(out[size + 1 < 128 ? size + 1 : 127], 'Z') << "wrote past dst_size + 1";
    return out;
}

TEST(Binary2Ascii, EscapesWhatIsNotPrintable)
{
    EXPECT_EQ(encode("A\0\n\x7F", 4, 64), "A\\x00\\n\\x7f");
    EXPECT_EQ(encode("a\\b\rc", 5, 64), "a\\b\\rc");   // the backslash stays as it is
    EXPECT_EQ(encode("\x01", 1, 64), "\\x01");
}

// Each item is written whole or not at all; the terminator may land at dst_size.
TEST(Binary2Ascii, StopsWhenTheNextItemDoesNotFit)
{
    EXPECT_EQ(encode("abc", 3, 2), "ab");
    EXPECT_EQ(encode("a\x01", 2, 5), "a\\x01");    // o + 4 <= dst_size
    EXPECT_EQ(encode("ab\x01", 3, 5), "ab");
    EXPECT_EQ(encode("a\n", 2, 4), "a\\n");        // o + 2 < dst_size
    EXPECT_EQ(encode("a\n", 2, 3), "a");
    EXPECT_EQ(encode("a\0", 2, 6), "a\\x00");      // o + 4 < dst_size
    EXPECT_EQ(encode("a\0", 2, 5), "a");
    EXPECT_EQ(encode("abc", 3, 0), "");
}

TEST(Binary2AsciiDbcs, PairsPassWhole)
{
    LW_REQUIRE_DBCS();
    if (lwtest::system_acp() != 932)
        GTEST_SKIP() << "needs code page 932";
    EXPECT_EQ(encode("\x95\x5C" "a", 3, 64), "\x95\x5C" "a");
    EXPECT_EQ(encode("a\x95\x5C", 3, 3), "a");      // the pair needs o + 2 < dst_size
    // A lead byte cut off by src_len is no character.
    EXPECT_EQ(encode("\x95\x5C", 1, 64), "\\x95");
}

} // namespace
