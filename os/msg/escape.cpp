// Escaped text: os_binary2ascii makes arbitrary bytes printable, os_ascii2binary undoes the
// character escapes of message texts and formats.
#include "os/msg/escape.h"

#include "os/core/win32.h"
#include "os/msg/os_msg.h"
#include "os/str/mbcs.h"
#include "os/str/os_str.h"

#include <atomic>

namespace osl::msg {

namespace {

// The two fixed entries hold from the start, so even a decoder that ran before the table
// was built would stop at the terminator.
constexpr uint8_t fixed_class(int b)
{
    return b == 0 ? kClassEnd : b == '\\' ? kClassBackslash : kClassPlain;
}

struct LeadByteTable {
    uint8_t cls[256];
    constexpr LeadByteTable() : cls{}
    {
        for (int b = 0; b < 256; ++b)
            cls[b] = fixed_class(b);
    }
};

LeadByteTable g_table;
std::atomic<bool> g_table_built{false};

const char kHexDigits[] = "0123456789abcdef";

} // namespace

void build_lead_byte_table() noexcept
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

uint8_t lead_byte_class(unsigned char b) noexcept
{
    return g_table.cls[b];
}

void decode_escapes(const char *src, char *dst) noexcept
{
    if (!g_table_built.load(std::memory_order_acquire))
        build_lead_byte_table();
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
