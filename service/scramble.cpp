// Password scrambling: the byte operation both ways, and the exported scramblers.
#include "service/scramble.h"

#include "os/core/errors.h"
#include "os/core/handle.h"
#include "os/core/win32.h"
#include "service/launch_service.h"
#include "service/text.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace svc {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// On allocation failure the result is null and *plain_length keeps the 0 that DecryptString
// already stored.
char *copy_plain(const char *text, int *plain_length) noexcept
{
    const std::size_t len = std::strlen(text);
    char *copy = static_cast<char *>(std::malloc(len + 1));
    if (copy != nullptr) {
        std::memcpy(copy, text, len + 1);
        *plain_length = static_cast<int>(len);
    }
    return copy;
}

// An empty text counts as all hexadecimal digits, so callers test for emptiness first.
bool all_hex_digits(const char *text) noexcept
{
    for (const char *p = text; *p != '\0'; ++p)
        if (!std::isxdigit(static_cast<unsigned char>(*p)))
            return false;
    return true;
}

// Both exports: scramble, then copy only when the text and its terminator fit.
int encrypt_into(const char *data, int length, char *out, unsigned out_size) noexcept
{
    if (out == nullptr || osl::negative_size(out_size))
        return -1;
    osl::MallocPtr<char> text{EncryptBuffer(data, length)};
    if (!text)
        return -1;
    const std::size_t len = std::strlen(text.get());
    // The result must leave room for its terminator: "abc" scrambles to 14 characters, so out_size
    // must be at least 15.
    if (len >= out_size)
        return -1;
    std::memcpy(out, text.get(), len + 1);
    return 0;
}

} // namespace

unsigned char CryptByte(unsigned char byte, uint32_t &state) noexcept
{
    // The bits that flip depend only on the state, never on the byte. Running the function again
    // from the same starting state flips the same bits, which restores the byte.
    for (unsigned mask = 0x80; mask != 0; mask >>= 1) {
        if (state & 1u) {
            state = (state >> 1) ^ kScrambleFeedback;
            byte = static_cast<unsigned char>(byte ^ mask);
        } else {
            state >>= 1;
        }
    }
    return byte;
}

char *EncryptBufferWithSeed(const char *data, int length, uint32_t seed) noexcept
{
    const bool null_input = data == nullptr;
    if (null_input) {
        data = "";
        length = 0;
    } else if (length == -1) {
        // With -1 the bytes run up to the NUL, so the pointer is checked as a string.
        if (::IsBadStringPtrA(data, UINT_MAX))
            return nullptr;
        length = static_cast<int>(std::strlen(data));
    } else if (length < 0 || ::IsBadReadPtr(data, static_cast<UINT_PTR>(length))) {
        return nullptr;
    }

    const std::size_t n = static_cast<std::size_t>(length);
    // This holds eight seed digits, two digits per byte, the optional "e" and the terminator. For
    // three bytes it allocates 16 and uses at most 15.
    char *text = static_cast<char *>(std::malloc(2 * n + 10));
    if (text == nullptr)
        return nullptr;

    char *w = text;
    auto put = [&w](unsigned char b) {
        *w++ = kHexDigits[b >> 4];
        *w++ = kHexDigits[b & 0x0F];
    };
    // The seed leads as eight digits, high byte first, in the order DecryptString rebuilds it.
    for (int shift = 24; shift >= 0; shift -= 8)
        put(static_cast<unsigned char>(seed >> shift));
    uint32_t state = seed;
    for (std::size_t i = 0; i < n; ++i)
        put(CryptByte(static_cast<unsigned char>(data[i]), state));
    // An empty password gives nine characters and a null one gives eight. DecryptString tells the
    // two apart by that length.
    if (n == 0 && !null_input)
        *w++ = 'e';     // tells an empty password from none
    *w = '\0';
    return text;
}

namespace {

uint32_t calendar_seconds()
{
    return static_cast<uint32_t>(std::time(nullptr));
}

} // namespace

SeedClock &seed_clock() noexcept
{
    static SeedClock clock = calendar_seconds;
    return clock;
}

char *EncryptBuffer(const char *data, int length) noexcept
{
    uint32_t seed = seed_clock()();
    // A zero state never has its low bit set, so it would flip no bit and store the bytes
    // unchanged.
    if (seed == 0)
        seed = 1;
    return EncryptBufferWithSeed(data, length, seed);
}

bool looks_scrambled(const char *text) noexcept
{
    // This matches DecryptString's decoding branch, which needs at least four digit pairs.
    return text != nullptr && std::strlen(text) >= 8 && all_hex_digits(text);
}

char *DecryptString(const char *text, int *plain_length) noexcept
{
    int ignored = 0;
    // A null count is redirected to a local, so the writes below need no checks.
    if (plain_length == nullptr)
        plain_length = &ignored;
    *plain_length = 0;
    if (text == nullptr || ::IsBadStringPtrA(text, UINT_MAX))
        return nullptr;

    // Anything that does not look scrambled is a plain password, passed through.
    if (*text == '\0' || !all_hex_digits(text))
        return copy_plain(text, plain_length);

    const std::size_t digits = std::strlen(text);
    const std::size_t n = digits / 2;   // an odd last digit is not decoded
    // Fewer than eight digits cannot hold a seed, so the text passes through as a plain password.
    if (n < 4)
        return copy_plain(text, plain_length);
    if (n == 4) {
        if (digits > 8)                 // the "e" marker: an empty password
            return copy_plain("", plain_length);
        return nullptr;                 // the seed alone: no password at all
    }

    auto byte_at = [text](std::size_t i) {
        unsigned value = 0;
        // The "%02x" format reads at most the two digits of byte i.
        std::sscanf(text + 2 * i, "%02x", &value);
        return static_cast<unsigned char>(value);
    };
    // The state is rebuilt from the first four pairs, which are the seed EncryptBufferWithSeed
    // wrote.
    uint32_t state = 0;
    for (std::size_t i = 0; i < 4; ++i)
        state = (state << 8) | byte_at(i);

    // This holds the n - 4 plain bytes and their terminator.
    char *plain = static_cast<char *>(std::malloc(n - 3));
    if (plain == nullptr)
        return nullptr;
    for (std::size_t i = 4; i < n; ++i)
        plain[i - 4] = static_cast<char>(CryptByte(byte_at(i), state));
    plain[n - 4] = '\0';
    *plain_length = static_cast<int>(n - 4);
    return plain;
}

void WipingFree::operator()(char *p) const noexcept
{
    if (p == nullptr)
        return;
    ::SecureZeroMemory(p, size);
    std::free(p);
}

PlainPassword decrypt_password(const char *text, int *plain_length) noexcept
{
    int len = 0;
    char *plain = DecryptString(text, &len);
    if (plain_length != nullptr)
        *plain_length = len;
    // The size includes the terminator. For a null result the deleter does nothing.
    return PlainPassword{plain, WipingFree{static_cast<std::size_t>(len) + 1}};
}

WidePassword::~WidePassword()
{
    wipe(text);
}

} // namespace svc

extern "C" int WINAPI EncryptStringW(const wchar_t *plain, wchar_t *out, unsigned out_size)
{
    if (out == nullptr || osl::negative_size(out_size))
        return -1;
    return osl::or_on_no_memory(-1, [&] {
        std::string bytes;
        // A null plain skips conversion and reaches EncryptBuffer as null, which stores "no
        // password".
        if (plain != nullptr && !svc::to_stored_bytes(plain, bytes))
            return -1;      // an unpaired surrogate
        osl::MallocPtr<char> text{svc::EncryptBuffer(plain != nullptr ? bytes.data() : nullptr,
                                                     static_cast<int>(bytes.size()))};
        // The converted bytes are wiped whether or not scrambling succeeded.
        svc::wipe(bytes);
        if (!text)
            return -1;
        const std::size_t len = std::strlen(text.get());
        if (len >= out_size)
            return -1;
        // Every scrambled character is ASCII, so widening each one through unsigned char keeps it.
        for (std::size_t i = 0; i <= len; ++i)
            out[i] = static_cast<unsigned char>(text.get()[i]);
        return 0;
    });
}

extern "C" int WINAPI EncryptString(const char *plain, char *out, unsigned out_size)
{
    return svc::encrypt_into(plain, -1, out, out_size);
}

extern "C" int WINAPI EncryptStringWithLen(const char *data, int length, char *out,
                                           unsigned out_size)
{
    return svc::encrypt_into(data, length, out, out_size);
}
