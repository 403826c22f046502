/*
 * Checks the exported scrambling calls through their public header. It covers output length (eight
 * seed digits plus two hex digits per byte), lowercase hex, the trailing 'e' marker for an empty
 * password, and the rules for output space and length.
 */
#include "service/launch_service.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

bool is_lower_hex(const std::string &s)
{
    return s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

} // namespace

TEST(EncryptString, LengthsAndMarkers)
{
    struct Case {
        const char *name;
        const char *plain;
        std::size_t length;
        bool marker;
    };
    // For example, "abc" gives 8 + 2 * 3 = 14, empty gives 8 + 1 for the marker, and null gives
    // the seed alone.
    static const Case kCases[] = {
        {"word", "abc", 14, false},
        {"empty", "", 9, true},
        {"null", nullptr, 8, false},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        char out[64];
        ASSERT_EQ(EncryptString(c.plain, out, sizeof out), 0);
        const std::string text(out);
        EXPECT_EQ(text.size(), c.length);
        EXPECT_TRUE(is_lower_hex(text));
        // The marker is an odd length ending in 'e'. A real payload always adds an even number of
        // digits.
        EXPECT_EQ(c.marker, text.size() % 2 == 1 && text.back() == 'e');
        EXPECT_NE(text.substr(0, 8), "00000000");   // the seed is never zero
    }
}

TEST(EncryptString, NeedsRoomForTheTerminator)
{
    char out[15];
    std::memset(out, '#', sizeof out);
    // Fourteen digits need a fifteenth byte for the terminator.
    EXPECT_EQ(EncryptString("abc", out, 14), -1);
    EXPECT_EQ(out[0], '#');                         // untouched on failure
    EXPECT_EQ(EncryptString("abc", out, 15), 0);
    EXPECT_EQ(std::strlen(out), 14u);
    EXPECT_EQ(EncryptString("abc", nullptr, 15), -1);
}

TEST(EncryptStringWithLen, CountsBytesNotCharacters)
{
    char out[64];
    // The four bytes, NULs included, give 8 + 2 * 4 = 16. A length of -1 measures "abcd" to the
    // same 16, while -5 is refused.
    ASSERT_EQ(EncryptStringWithLen("a\0b\0", 4, out, sizeof out), 0);
    EXPECT_EQ(std::strlen(out), 16u);
    ASSERT_EQ(EncryptStringWithLen("abcd", -1, out, sizeof out), 0);
    EXPECT_EQ(std::strlen(out), 16u);
    EXPECT_EQ(EncryptStringWithLen("abcd", -5, out, sizeof out), -1);
}
