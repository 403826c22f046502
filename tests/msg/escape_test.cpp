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
