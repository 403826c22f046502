/*
 * Tests the os layer's byte and character classifiers: the DOS and Win32 file-name tables, the
 * single-byte classes for ASCII, the user's single-byte locale, identifier characters, and whole
 * double-byte characters on double-byte systems. Tests that depend on the system are guarded by
 * strtest::multibyte, LW_REQUIRE_DBCS or LW_REQUIRE_ACP, and the rest must pass in any mode. Most
 * cases sit in tables walked under SCOPED_TRACE, so a failure names the byte or code it was
 * checking.
 */
#include "os/core/os_layer.h"
#include "strtest.h"

#include <gtest/gtest.h>

#include <string>

TEST(FileNameChars, DosAndWin32Tables)
{
    struct Case {
        int byte;
        int dos;
        int win32;
    };
    // The DOS column refuses the punctuation that Win32 accepts (plus, space, comma, dot, equals,
    // brackets); both refuse the reserved path characters and control bytes, and both accept bytes
    // from 0x7F up.
    static const Case kCases[] = {
        {'+', 0, 1}, {' ', 0, 1}, {',', 0, 1}, {'.', 0, 1}, {'=', 0, 1}, {'[', 0, 1}, {']', 0, 1},
        {';', 0, 0}, {'"', 0, 0}, {'*', 0, 0}, {'/', 0, 0}, {':', 0, 0}, {'<', 0, 0},
        {'>', 0, 0}, {'?', 0, 0}, {'\\', 0, 0}, {'|', 0, 0}, {0x00, 0, 0}, {0x1F, 0, 0},
        {'a', 1, 1}, {'~', 1, 1}, {0x7F, 1, 1}, {0x80, 1, 1}, {0xE9, 1, 1}, {0xFF, 1, 1},
        {0x161, 1, 1},  // only the low byte counts
    };
    // 0x161 is expected to behave like 0x61 ('a'), so values above a byte are masked before the
    // table lookup.
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.byte);
        EXPECT_EQ(os_is_dos_char(c.byte), c.dos);
        EXPECT_EQ(os_is_win32_char(c.byte), c.win32);
    }
}

TEST(CodeClasses, AsciiInEveryMode)
{
    struct Case {
        int c;
        bool digit, alpha, alnum, punct, print, space;
    };
    static const Case kCases[] = {
        {'5', true, false, true, false, true, false},
        {'a', false, true, true, false, true, false},
        {'Z', false, true, true, false, true, false},
        {'!', false, false, false, true, true, false},
        {'_', false, false, false, true, true, false},
        {' ', false, false, false, false, true, true},
        {'\r', false, false, false, false, false, true},
        {0x01, false, false, false, false, false, false},
    };
    // Each class is checked through its sb_ form, its plain form and its string form with n 1, so
    // all three must agree on ASCII.
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.c);
        EXPECT_EQ(os_is_sb_digit(c.c) != 0, c.digit);
        EXPECT_EQ(os_isdigit(c.c) != 0, c.digit);
        EXPECT_EQ(os_is_sb_alpha(c.c) != 0, c.alpha);
        EXPECT_EQ(os_isalpha(c.c) != 0, c.alpha);
        EXPECT_EQ(os_is_sb_alnum(c.c) != 0, c.alnum);
        EXPECT_EQ(os_isalnum(c.c) != 0, c.alnum);
        EXPECT_EQ(os_is_sb_punct(c.c) != 0, c.punct);
        EXPECT_EQ(os_ispunct(c.c) != 0, c.punct);
        EXPECT_EQ(os_is_sb_print(c.c) != 0, c.print);
        EXPECT_EQ(os_isprint(c.c) != 0, c.print);
        EXPECT_EQ(os_isspace(c.c) != 0, c.space);
        EXPECT_EQ(os_is_sb_space(c.c) != 0, c.space);
        const char text[2] = {static_cast<char>(c.c), '\0'};
        EXPECT_EQ(os_is_char_digit(text, 1) != 0, c.digit);
        EXPECT_EQ(os_is_char_alpha(text, 1) != 0, c.alpha);
        EXPECT_EQ(os_is_char_alnum(text, 1) != 0, c.alnum);
        EXPECT_EQ(os_is_char_punct(text, 1) != 0, c.punct);
        EXPECT_EQ(os_is_char_print(text, 1) != 0, c.print);
        // os_is_char_orv_print is expected to answer exactly as os_is_char_print for these bytes.
        EXPECT_EQ(os_is_char_orv_print(text, 1) != 0, c.print);
        EXPECT_EQ(os_is_char_space(text, 1) != 0, c.space);
    }
    // A length of 0 or below gives 0 before any byte is read, and an empty string is not printable
    // even with n 1.
    EXPECT_EQ(os_is_char_digit("5", 0), 0);
    EXPECT_EQ(os_is_char_digit("5", -1), 0);
    EXPECT_EQ(os_is_char_print("", 1), 0);
    // 0x120 has low byte 0x20, a space.
    EXPECT_NE(os_is_sb_space(0x120), 0) << "the low byte of the code";
}

TEST(CodeClasses, SingleByteLocale)
{
    if (strtest::multibyte())
        GTEST_SKIP() << "single-byte system only";
    // Code page 1252 in the user's locale: accented letters are letters.
    EXPECT_NE(os_isalpha(0xE9), 0);
    EXPECT_NE(os_is_char_alpha("\xE9", 1), 0);
    EXPECT_NE(os_is_char_print("\xE9", 1), 0);
    // A two-byte sequence passed with n 2 is still not a digit on a single-byte system.
    EXPECT_EQ(os_is_char_digit("\x82\x4F", 2), 0);
}

TEST(OracleId, AsciiInEveryMode)
{
    // Underscore, '#', '$' and alphanumerics are identifier characters; any other byte, an empty
    // string, or n 0 gives 0.
    for (const char *ok : {"_", "#", "$", "a", "Z", "7"})
        EXPECT_EQ(os_is_char_oracle_id(ok, 1), 1) << ok;
    for (const char *bad : {"-", ".", " ", "", "@"})
        EXPECT_EQ(os_is_char_oracle_id(bad, 1), 0) << bad;
    EXPECT_EQ(os_is_char_oracle_id("a", 0), 0);
}

// Double-byte characters classified as a whole, per code page.
TEST(MultibyteClasses, WideCharacters)
{
    LW_REQUIRE_DBCS();
    using strtest::acp;
    // acp turns each wide character into code-page bytes, and the ASSERT below stops the test
    // unless every one becomes exactly two bytes.
    const std::string digit = acp(L"\xFF10");   // FULLWIDTH DIGIT ZERO
    const std::string letter = acp(L"\xFF21");  // FULLWIDTH LATIN CAPITAL A
    const std::string ideo = acp(L"\x4E2D");    // an ideograph
    const std::string space = acp(L"\x3000");   // IDEOGRAPHIC SPACE
    const std::string excl = acp(L"\xFF01");    // FULLWIDTH EXCLAMATION MARK
    const std::string low_line = acp(L"\xFF3F");
    const std::string number = acp(L"\xFF03");
    const std::string dollar = acp(L"\xFF04");
    for (const std::string *s : {&digit, &letter, &ideo, &space, &excl, &low_line, &number, &dollar})
        ASSERT_EQ(s->size(), 2u);
    // Packs lead and trail into one code: lead 0x82 and trail 0x4F give 0x824F.
    auto code = [](const std::string &s) {
        return (static_cast<unsigned char>(s[0]) << 8) | static_cast<unsigned char>(s[1]);
    };

    EXPECT_NE(os_is_char_digit(digit.c_str(), 2), 0);
    EXPECT_NE(os_is_char_alnum(digit.c_str(), 2), 0);
    EXPECT_EQ(os_is_char_alpha(digit.c_str(), 2), 0);
    // With n 1 only the lead byte is seen, and that is no digit.
    EXPECT_EQ(os_is_char_digit(digit.c_str(), 1), 0) << "the lead byte alone";
    EXPECT_NE(os_isdigit(code(digit)), 0);

    EXPECT_NE(os_is_char_alpha(letter.c_str(), 2), 0);
    EXPECT_NE(os_is_char_alpha(ideo.c_str(), 2), 0) << "ideographs are letters";
    EXPECT_NE(os_is_char_print(ideo.c_str(), 2), 0);
    EXPECT_NE(os_is_char_punct(excl.c_str(), 2), 0);
    EXPECT_NE(os_ispunct(code(excl)), 0);

    EXPECT_NE(os_is_char_space(space.c_str(), 2), 0);
    EXPECT_NE(os_isspace(code(space)), 0);
    // os_is_sb_space ignores the high byte, so a double-byte code answers like its trail byte
    // alone.
    EXPECT_EQ(os_is_sb_space(code(space)), os_is_sb_space(code(space) & 0xFF))
        << "looks only at the low byte";
    EXPECT_NE(os_is_sb_space(' '), 0);

    EXPECT_EQ(os_is_char_digit("", 2), 0);
    const std::string broken = digit.substr(0, 1) + " ";
    // A lead byte followed by a space is a broken pair.
    EXPECT_EQ(os_is_char_print(broken.c_str(), 2), 0) << "a broken pair is in no class";
    // Masking with 0xFF00 keeps the lead byte and zeroes the trail, which is no character.
    EXPECT_EQ(os_isalpha(code(digit) & 0xFF00), 0) << "no character of the code page";

    // The fullwidth forms of underscore, '#', '$' and the ideograph pass the identifier test like
    // their ASCII counterparts, while the fullwidth exclamation mark does not.
    EXPECT_EQ(os_is_char_oracle_id(low_line.c_str(), 2), 1);
    EXPECT_EQ(os_is_char_oracle_id(number.c_str(), 2), 1);
    EXPECT_EQ(os_is_char_oracle_id(dollar.c_str(), 2), 1);
    EXPECT_EQ(os_is_char_oracle_id(ideo.c_str(), 2), 1);
    EXPECT_EQ(os_is_char_oracle_id(excl.c_str(), 2), 0);
    EXPECT_EQ(os_is_char_oracle_id(digit.c_str(), 1), 0);
}

TEST(MultibyteClasses, HalfWidthKatakana)
{
    LW_REQUIRE_ACP(932u);
    // Single bytes from 0xA1 up are classified as characters under 932, a letter at 0xB1 and
    // punctuation at 0xA1, not as lead bytes.
    EXPECT_NE(os_is_char_alpha("\xB1", 1), 0) << "HALFWIDTH KATAKANA LETTER A";
    EXPECT_NE(os_isalpha(0xB1), 0);
    EXPECT_NE(os_is_char_print("\xB1", 1), 0);
    EXPECT_EQ(os_is_char_punct("\xB1", 1), 0);
    EXPECT_NE(os_is_char_punct("\xA1", 1), 0) << "HALFWIDTH IDEOGRAPHIC FULL STOP";
    EXPECT_NE(os_is_char_print("\xA1", 1), 0);
    EXPECT_EQ(os_is_char_alpha("\xA1", 1), 0);
    EXPECT_EQ(os_is_char_oracle_id("\xB1", 1), 1);
}
