// Password scrambling: the byte operation, both directions, and a wiping holder for the
// plain result.
#pragma once

#include "service/text.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace svc {

constexpr uint32_t kScrambleFeedback = 0x3CA5E279;

// Transforms one byte and advances the shift register by eight steps; applying it again
// from the same state restores the byte.
unsigned char CryptByte(unsigned char byte, uint32_t &state) noexcept;

// Scrambled text (malloc'd) of length bytes of data (-1: NUL-terminated), or null when the
// input is unreadable or memory runs out. Null data scrambles as "no password".
char *EncryptBuffer(const char *data, int length) noexcept;

// The clock EncryptBuffer takes its seed from (seconds since 1970); tests replace it to
// compare scrambled texts of two routes.
using SeedClock = uint32_t (*)();
SeedClock &seed_clock() noexcept;

// EncryptBuffer with the seed given: the clock-independent core, for tests.
char *EncryptBufferWithSeed(const char *data, int length, uint32_t seed) noexcept;

// True when DecryptString reads text as scrambled rather than passing it through: eight
// or more hexadecimal digits and nothing else.
bool looks_scrambled(const char *text) noexcept;

// The plain bytes of a scrambled text (malloc'd, NUL after them) with their count in
// *plain_length; text that is not scrambled comes back as it is. Null for a null or
// unreadable text and for the scrambled form of "no password".
char *DecryptString(const char *text, int *plain_length) noexcept;

// Frees a plain password after overwriting it, so it does not linger in freed memory.
struct WipingFree {
    std::size_t size = 0;   // bytes to wipe, terminator included
    void operator()(char *p) const noexcept;
};
using PlainPassword = std::unique_ptr<char, WipingFree>;

// DecryptString with the result in a wiping holder.
PlainPassword decrypt_password(const char *text, int *plain_length = nullptr) noexcept;

// A wide plain password, wiped when it goes.
struct WidePassword {
    std::wstring text;
    WidePassword() = default;
    WidePassword(const WidePassword &) = delete;
    WidePassword &operator=(const WidePassword &) = delete;
    ~WidePassword();
};

} // namespace svc
