// Escaped text: os_binary2ascii makes arbitrary bytes printable, os_ascii2binary undoes the
// character escapes of message texts and formats, and the whole-file form carries any bytes
// through File2String and String2File.
#include "os/msg/codec/escape.h"

#include "os/core/win32.h"
#include "os/msg/codec/os_codec.h"
#include "os/str/mbcs.h"
#include "os/str/os_str.h"

#include <atomic>

#include <emmintrin.h>

namespace osl::msg {

namespace {

// The two fixed entries hold from the start, so even a decoder that ran before the table
// was built would stop at the terminator.
constexpr uint8_t fixed_class(int b)
{
    return b == 0 ? kClassEnd : b == '\\' ? kClassBackslash : kClassPlain;
}

struct AnsiLeadTable {
    uint8_t cls[256];
    constexpr AnsiLeadTable() : cls{}
    {
        for (int b = 0; b < 256; ++b)
            cls[b] = fixed_class(b);
    }
};

AnsiLeadTable g_table;
std::atomic<bool> g_table_built{false};

const char kHexDigits[] = "0123456789abcdef";

} // namespace

void build_ansi_lead_table() noexcept
{
    for (int b = 0; b < 256; ++b) {
        uint8_t c = fixed_class(b);
        // A lead byte is never 0x00 or 0x5C, so the fixed entries stay as they are.
        if (c == kClassPlain && ::IsDBCSLeadByte(static_cast<BYTE>(b)))
            c = kClassLead;
        g_table.cls[b] = c;
    }
    g_table_built.store(true, std::memory_order_release);
}

void decode_escapes(const char *src, char *dst) noexcept
{
    if (!g_table_built.load(std::memory_order_acquire))
        build_ansi_lead_table();
    const bool dbcs = osl::str::charset_type() > 1;
    const unsigned char *s = reinterpret_cast<const unsigned char *>(src);
    char *d = dst;
    for (;;) {
        const unsigned char b = *s;
        switch (g_table.cls[b]) {
        case kClassEnd:
            *d = '\0';
            return;
        case kClassLead:
            *d++ = static_cast<char>(*s++);
            // The pair is copied whole only when it forms a character: the trail byte may be
            // a backslash that must not start an escape.
            if (dbcs && *s != '\0' && osl::str::mblen(reinterpret_cast<const char *>(s - 1), 2) == 2)
                *d++ = static_cast<char>(*s++);
            break;
        case kClassBackslash: {
            char decoded = 0;
            switch (s[1]) {
            case '\\': decoded = '\\'; break;
            case 'n': decoded = '\n'; break;
            case 'r': decoded = '\r'; break;
            case 't': decoded = '\t'; break;
            default: break;
            }
            if (decoded != 0) {
                *d++ = decoded;
                s += 2;
            } else {
                *d++ = '\\';    // kept; the next byte is read on its own
                ++s;
            }
            break;
        }
        default:
            *d++ = static_cast<char>(*s++);
            break;
        }
    }
}

namespace {

// The letter after the backslash for each escaped byte of the whole-file form, 0 for the
// bytes that stand for themselves.
struct FileEscapeTable {
    char letter[256];
    constexpr FileEscapeTable() : letter{}
    {
        letter[0x00] = '0';
        letter[0x0A] = 'n';
        letter[0x0D] = 'r';
        letter[0x5C] = '\\';
    }
};

constexpr FileEscapeTable kFileEscapes;

// The byte a letter after the backslash stands for, -1 for a letter that is no escape.
int file_unescape(unsigned char letter) noexcept
{
    switch (letter) {
    case '0': return 0x00;
    case 'n': return 0x0A;
    case 'r': return 0x0D;
    case '\\': return 0x5C;
    default: return -1;
    }
}

inline int file_escape_mask(__m128i v) noexcept
{
    const __m128i hit = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()), _mm_cmpeq_epi8(v, _mm_set1_epi8(0x0A))),
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(0x0D)), _mm_cmpeq_epi8(v, _mm_set1_epi8(0x5C))));
    return _mm_movemask_epi8(hit);
}

inline unsigned first_bit(int mask) noexcept
{
    return static_cast<unsigned>(__builtin_ctz(static_cast<unsigned>(mask)));
}

// Stores the block v at dst and returns how many of its bytes are plain: all 16 when mask
// marks none, else those before the first marked one. The bytes after it are overwritten
// by what follows.
inline unsigned store_plain(__m128i v, int mask, char *dst) noexcept
{
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), v);
    return mask == 0 ? 16 : first_bit(mask);
}

// Whether 16 bytes from p stay within p's page: such a load cannot fault even when the text
// ends (at its terminator) before them.
inline bool block_in_page(const unsigned char *p) noexcept
{
    return (reinterpret_cast<std::uintptr_t>(p) & 4095) <= 4096 - 16;
}

} // namespace

// Sixteen bytes at a time: a block without escaped bytes is stored whole, a block with one
// is stored up to it. Escaped bytes are rare in most files.
char *escape_bytes(const unsigned char *src, std::size_t n, char *dst) noexcept
{
    char *const dst_end = dst + 2 * n;
    std::size_t i = 0;
    while (i < n) {
        if (i + 16 <= n && dst + 16 <= dst_end) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
            const unsigned plain = store_plain(v, file_escape_mask(v), dst);
            i += plain;
            dst += plain;
            if (plain == 16)
                continue;
        }
        const unsigned char b = src[i++];
        const char letter = kFileEscapes.letter[b];
        if (letter == 0) {
            *dst++ = static_cast<char>(b);
        } else {
            *dst++ = '\\';
            *dst++ = letter;
        }
    }
    return dst;
}

Unescape unescape_bytes(const char **src, char *dst, std::size_t cap, std::size_t *written) noexcept
{
    const unsigned char *s = reinterpret_cast<const unsigned char *>(*src);
    std::size_t o = 0;
    Unescape result = Unescape::kFull;
    const __m128i zero = _mm_setzero_si128();
    const __m128i bs = _mm_set1_epi8(0x5C);
    while (o < cap) {
        if (o + 16 <= cap && block_in_page(s)) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
            const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, zero), _mm_cmpeq_epi8(v, bs)));
            const unsigned plain = store_plain(v, mask, dst + o);
            s += plain;
            o += plain;
            if (plain == 16)
                continue;
        }
        const unsigned char b = *s;
        if (b == 0) {
            result = Unescape::kEnd;
            break;
        }
        if (b == '\\') {
            const int decoded = file_unescape(s[1]);
            if (decoded < 0) {
                result = Unescape::kMalformed;
                break;
            }
            dst[o++] = static_cast<char>(decoded);
            s += 2;
        } else {
            dst[o++] = static_cast<char>(b);
            ++s;
        }
    }
    // A full buffer that ends exactly at the terminator is the end too.
    if (result == Unescape::kFull && *s == 0)
        result = Unescape::kEnd;
    *src = reinterpret_cast<const char *>(s);
    *written = o;
    return result;
}

} // namespace osl::msg

extern "C" void __cdecl os_binary2ascii(const char *src, int src_len, char *dst, int dst_size) noexcept
{
    // dst holds dst_size + 1 bytes: a negative size leaves no room even for the terminator,
    // and a negative length is no text to show.
    if (dst == nullptr || dst_size < 0 || src_len < 0)
        return;
    int o = 0;
    if (src != nullptr) {
        int i = 0;
        while (i < src_len && o < dst_size) {
            const unsigned char b = static_cast<unsigned char>(src[i]);
            const int k = osl::str::mblen(src + i, src_len - i);
            if (k == 0 || b == 0) {
                if (o + 4 >= dst_size)
                    break;
                dst[o++] = '\\'; dst[o++] = 'x'; dst[o++] = '0'; dst[o++] = '0';
                ++i;
            } else if (k >= 2 && i + 2 <= src_len) {
                if (o + 2 >= dst_size)
                    break;
                dst[o++] = src[i++];
                dst[o++] = src[i++];
            } else if (os_is_char_orv_print(src + i, 1)) {
                dst[o++] = src[i++];
            } else if (b == '\r' || b == '\n' || b == '\t') {
                if (o + 2 >= dst_size)
                    break;
                dst[o++] = '\\';
                dst[o++] = b == '\r' ? 'r' : b == '\n' ? 'n' : 't';
                ++i;
            } else {
                if (o + 4 > dst_size)
                    break;
                dst[o++] = '\\'; dst[o++] = 'x';
                dst[o++] = osl::msg::kHexDigits[b >> 4];
                dst[o++] = osl::msg::kHexDigits[b & 0xF];
                ++i;
            }
        }
    }
    dst[o] = '\0';
}

extern "C" void __cdecl os_ascii2binary(const char *src, char *dst) noexcept
{
    if (src == nullptr || dst == nullptr)
        return;
    osl::msg::decode_escapes(src, dst);
}
