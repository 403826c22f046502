/*
 * Checks the scrambler in isolation against fixed seeds. Encryption returns text, and decryption
 * returns the bytes and their length. A single byte's transform undoes itself. Scrambled text
 * round-trips, while unscrambled text passes through unchanged. Bad pointers or lengths give null.
 */
#include "os/core/handle.h"
#include "service/scramble.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Holds decrypt_password's result as a value, so a test can tell "no password" (null set) apart
// from an empty one.
struct Decrypted {
    bool null;
    std::string bytes;
    int length;
};

Decrypted decrypt(const char *text)
{
    // Starting at -7 shows that decrypt_password always writes the length, because the null cases
    // expect 0.
    int len = -7;
    svc::PlainPassword p = svc::decrypt_password(text, &len);
    if (!p)
        return {true, {}, len};
    // The string is built from the reported length rather than read up to a terminator, so
    // embedded NUL bytes survive.
    return {false, std::string(p.get(), static_cast<std::size_t>(len)), len};
}

std::string encrypt(const char *data, int length, uint32_t seed)
{
    osl::MallocPtr<char> t{svc::EncryptBufferWithSeed(data, length, seed)};
    // A null result becomes the marker text, so it can still be compared with EXPECT_EQ.
    return t ? std::string(t.get()) : std::string("<null>");
}

} // namespace

// Reference values computed independently from the register definition.
TEST(Scramble, KnownTextsForFixedSeeds)
{
    // Each text begins with the seed as eight lowercase hex digits, then two digits per byte:
    // "abc" gives 8 + 2 * 3 = 14. An empty password adds a trailing 'e', which sets it apart from
    // null.
    EXPECT_EQ(encrypt("abc", -1, 0x12345678), "123456787429e2");
    EXPECT_EQ(encrypt("a\0b", 3, 1), "00000001922a34");
    EXPECT_EQ(encrypt("", -1, 0xCAFEBABE), "cafebabee");
    EXPECT_EQ(encrypt(nullptr, 5, 0xCAFEBABE), "cafebabe");    // null ignores the length
}

TEST(Scramble, CryptByteUndoesItself)
{
    for (uint32_t seed : {1u, 0x80000000u, 0x3CA5E279u, 0xFFFFFFFFu}) {
        for (int b = 0; b < 256; ++b) {
            // Both copies start from the same seed, so checking s1 == s2 afterwards shows that the
            // state advances the same way whether the byte is plain or scrambled.
            uint32_t s1 = seed, s2 = seed;
            const unsigned char once = svc::CryptByte(static_cast<unsigned char>(b), s1);
            EXPECT_EQ(svc::CryptByte(once, s2), b);
            EXPECT_EQ(s1, s2);
        }
    }
}

TEST(Scramble, RoundTrips)
{
    // The escape is split so that 'd' is not read as part of the \xff hex escape, and the explicit
    // length 6 keeps the NULs.
    const std::string with_nuls("p\0w\0\xff" "d", 6);
    struct Case {
        const char *name;
        std::string plain;
        int length;     // as given to the scrambler
    };
    const Case cases[] = {
        {"word", "abc", -1},
        {"empty", "", -1},
        {"nuls", with_nuls, static_cast<int>(with_nuls.size())},
        {"long", std::string(300, 'x'), -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = encrypt(c.plain.data(), c.length, 0x01020304);
        const Decrypted d = decrypt(text.c_str());
        EXPECT_FALSE(d.null);
        EXPECT_EQ(d.bytes, c.plain);
        // A length of -1 means the scrambler measured the text up to its NUL, so the decrypted
        // length is still the plain size.
        EXPECT_EQ(d.length, static_cast<int>(c.plain.size()));
    }
}

TEST(Scramble, DecryptTakesUpperCaseDigits)
{
    const Decrypted d = decrypt("123456787429E2");
    EXPECT_EQ(d.bytes, "abc");
    EXPECT_EQ(d.length, 3);
}

TEST(Scramble, DecryptSeparatesNoPasswordFromEmptyOne)
{
    const Decrypted none = decrypt("cafebabe");
    EXPECT_TRUE(none.null);
    EXPECT_EQ(none.length, 0);

    const Decrypted empty = decrypt("cafebabee");
    EXPECT_FALSE(empty.null);
    EXPECT_EQ(empty.bytes, "");
    EXPECT_EQ(empty.length, 0);

    const Decrypted null_text = decrypt(nullptr);
    EXPECT_TRUE(null_text.null);
    EXPECT_EQ(null_text.length, 0);
}

// Text that does not look scrambled is a plain password and passes through unchanged.
TEST(Scramble, DecryptPassesPlainPasswordsThrough)
{
    // Each is too short to hold the eight seed digits, or holds a character that is not hex.
    for (const char *plain : {"", "secret", "abc123", "1234567", "deadbee", "12345678x", "0x1234567890"}) {
        SCOPED_TRACE(plain);
        const Decrypted d = decrypt(plain);
        EXPECT_FALSE(d.null);
        EXPECT_EQ(d.bytes, plain);
        EXPECT_EQ(d.length, static_cast<int>(std::strlen(plain)));
    }
}

TEST(Scramble, UnreadableOrNegativeInputGivesNull)
{
    EXPECT_EQ(svc::EncryptBufferWithSeed("abc", -2, 1), nullptr);
    // Address 16 cannot be read, so a buffer there fails whether its length is given or measured.
    EXPECT_EQ(svc::EncryptBufferWithSeed(reinterpret_cast<const char *>(16), 4, 1), nullptr);
    EXPECT_EQ(svc::EncryptBufferWithSeed(reinterpret_cast<const char *>(16), -1, 1), nullptr);
    int len = -1;
    EXPECT_EQ(svc::DecryptString(reinterpret_cast<const char *>(16), &len), nullptr);
    EXPECT_EQ(len, 0);
}
