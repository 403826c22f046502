// Identifiers and text layout: identifier checks, white-space scans over counted ranges,
// line escaping, full-width folding and path separators per OS type.
#include "os/str/mbcs.h"

#include "os/core/errors.h"
#include "os/env/sys/os_sys.h"
#include "os/str/os_str.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <cwctype>

namespace osl::str {

namespace {

constexpr int kMaxIdentifier = 63;

// Length of the character at p with n bytes left, for the scans: os_mblen, where 0 or less
// (terminator inside the range, broken pair) counts as one byte.
inline std::size_t scan_len(const char *p, std::size_t n) noexcept
{
    const int m = mblen(p, static_cast<long>(n));
    return m > 0 ? static_cast<std::size_t>(m) : 1;
}

inline bool is_space_at(const char *p, std::size_t n) noexcept
{
    if (!dbcs_on())
        return std::isspace(static_cast<unsigned char>(*p)) != 0;
    return os_is_char_space(p, static_cast<int>(n > 0x7FFFFFFF ? 0x7FFFFFFF : n)) != 0;
}

// The start of the last character of [p, p+n) that is not white space, or null.
const char *last_non_space(const char *p, std::size_t n) noexcept
{
    if (!dbcs_on()) {
        for (std::size_t i = n; i-- > 0;)
            if (!std::isspace(static_cast<unsigned char>(p[i])))
                return p + i;
        return nullptr;
    }
    const char *found = nullptr;
    for (std::size_t i = 0; i < n;) {
        if (!is_space_at(p + i, n - i))
            found = p + i;
        i += scan_len(p + i, n - i);
    }
    return found;
}

// The byte length of the character at q within the range ending at end.
inline std::size_t len_in_range(const char *q, const char *end) noexcept
{
    return dbcs_on() ? scan_len(q, static_cast<std::size_t>(end - q)) : 1;
}

// One identifier character: a letter, digit or '_' (not a digit when first), by the
// multibyte classes or the runtime's, and for a double-byte character by its wide classes.
bool vh_char_ok(const char *p, int m, bool first) noexcept
{
    if (m == 1) {
        const int b = static_cast<unsigned char>(*p);
        const bool alnum = dbcs_on() ? os_is_sb_alnum(b) != 0 : std::isalnum(b) != 0;
        const bool digit = dbcs_on() ? os_is_sb_digit(b) != 0 : std::isdigit(b) != 0;
        return (alnum || b == '_') && !(first && digit);
    }
    if (m >= 2) {
        wchar_t wc = 0;
        if (std::mbtowc(&wc, p, static_cast<std::size_t>(m)) <= 0)
            return false;
        return is_wide_ident_char(wc) && !(first && std::iswdigit(static_cast<wint_t>(wc)));
    }
    return false;   // terminator, broken or incomplete character
}

// dst = src with every CR/LF replaced (or the escapes put back): two os_replace_str passes
// through a scratch buffer of scratch_size bytes.
int32_t replace_twice(const char *src, char *dst, std::size_t scratch_size,
                      const char *find1, const char *rep1, const char *find2, const char *rep2)
{
    std::unique_ptr<char[]> scratch(new (std::nothrow) char[scratch_size]);
    if (!scratch)
        return OS_RC_NO_MEMORY;
    int32_t rc = os_replace_str(src, scratch.get(), find1, rep1);
    if (rc == OS_RC_SUCCESS)
        rc = os_replace_str(scratch.get(), dst, find2, rep2);
    return rc;
}

} // namespace

} // namespace osl::str

using namespace osl::str;

extern "C" int32_t __cdecl os_is_c_identifier(const char *text, unsigned len) noexcept
{
    if (text == nullptr)
        return OS_RC_INVALID_ARG;
    if (len == 0 || len > kMaxIdentifier)
        return OS_RC_IDENT_LENGTH;
    if (text[0] >= '0' && text[0] <= '9')
        return OS_RC_IDENT_BAD_START;
    for (unsigned i = 0; i < len; ++i) {
        const char c = text[i];
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                        || c == '_';
        if (!ok)
            return OS_RC_IDENT_BAD_CHAR;
    }
    return OS_RC_SUCCESS;
}

extern "C" int32_t __cdecl os_is_vh_identifier(const char *text, int len) noexcept
{
    if (text == nullptr)
        return OS_RC_INVALID_ARG;
    if (len <= 0 || len > kMaxIdentifier)
        return OS_RC_IDENT_LENGTH;
    for (int i = 0; i < len;) {
        const int m = osl::str::mblen(text + i, len - i);
        if (!vh_char_ok(text + i, m, i == 0))
            return i == 0 ? OS_RC_IDENT_BAD_START : OS_RC_IDENT_BAD_CHAR;
        i += m;
    }
    return OS_RC_SUCCESS;
}

// A negative count is no text: the scans find nothing rather than walk on through memory.
extern "C" char *__cdecl os_first_non_space(const char *p, unsigned n) noexcept
{
    if (p == nullptr || osl::negative_size(n))
        return nullptr;
    for (std::size_t i = 0; i < n; i += len_in_range(p + i, p + n))
        if (!is_space_at(p + i, n - i))
            return const_cast<char *>(p + i);
    return nullptr;
}

extern "C" char *__cdecl os_last_non_space(const char *p, unsigned n) noexcept
{
    if (p == nullptr || n == 0 || osl::negative_size(n))
        return nullptr;
    return const_cast<char *>(last_non_space(p, n));
}

extern "C" char *__cdecl os_last_trim_trailing_space(const char *p, unsigned n) noexcept
{
    if (p == nullptr || n == 0 || osl::negative_size(n))
        return nullptr;
    const char *last = last_non_space(p, n);
    if (last == nullptr)
        return const_cast<char *>(p);   // all white space: cut at the start
    const char *after = last + len_in_range(last, p + n);
    return after >= p + n ? nullptr : const_cast<char *>(after);
}

extern "C" char *__cdecl os_last_char(const char *p, unsigned n) noexcept
{
    if (p == nullptr || n == 0 || osl::negative_size(n))
        return nullptr;
    if (!dbcs_on())
        return const_cast<char *>(p + n - 1);
    const char *last = p;
    for (std::size_t i = 0; i < n; i += scan_len(p + i, n - i))
        last = p + i;
    return const_cast<char *>(last);
}

extern "C" int32_t __cdecl os_many_lines_2_one_line(const char *src, char *dst) noexcept
{
    if (src == nullptr || dst == nullptr)
        return OS_RC_NULL_ARG;
    return replace_twice(src, dst, 2 * std::strlen(src) + 2, "\r", "\\r", "\n", "\\n");
}

extern "C" int32_t __cdecl os_one_line_2_many_lines(const char *src, char *dst) noexcept
{
    if (src == nullptr || dst == nullptr)
        return OS_RC_NULL_ARG;
    return replace_twice(src, dst, std::strlen(src) + 1, "\\r", "\r", "\\n", "\n");
}

extern "C" int32_t __cdecl os_mem_mb_to_sb(const char *src, unsigned src_len, char *dst,
                                           unsigned dst_size, unsigned *out_len) noexcept
{
    if (out_len != nullptr)
        *out_len = 0;
    if (src == nullptr || dst == nullptr || out_len == nullptr || osl::negative_size(src_len) ||
        osl::negative_size(dst_size))
        return OS_RC_INVALID_ARG;
    if (!dbcs_on()) {
        const unsigned n = src_len < dst_size ? src_len : dst_size;
        std::memcpy(dst, src, n);
        *out_len = n;
        return src_len > dst_size ? OS_RC_BUFFER_TOO_SMALL : OS_RC_SUCCESS;
    }
    int32_t rc = OS_RC_SUCCESS;
    unsigned in = 0;
    unsigned out = 0;
    while (in < src_len && out < dst_size && rc == OS_RC_SUCCESS) {
        const char *p = src + in;
        // A pair only when it is a valid character within the input left; anything the
        // conversion would reject is copied byte by byte.
        const int m = osl::str::mblen(p, static_cast<long>(src_len - in));
        wchar_t wc = 0;
        if (m < 2 || std::mbtowc(&wc, p, 2) != 2) {
            dst[out++] = *p;
            ++in;
            continue;
        }
        if (wc >= 0xFF02 && wc <= 0xFF5D) {
            dst[out++] = static_cast<char>((wc & 0xFF) + 0x20);   // full-width '"'..'}'
        } else if (wc == 0x3000) {
            dst[out++] = ' ';                                      // ideographic space
        } else if (out + 2 < dst_size) {
            dst[out++] = p[0];
            dst[out++] = p[1];
        } else {
            rc = OS_RC_BUFFER_TOO_SMALL;
            break;
        }
        in += 2;
    }
    if (in < src_len && rc == OS_RC_SUCCESS)
        rc = OS_RC_BUFFER_TOO_SMALL;
    *out_len = out;
    return rc;
}

// The historical spelling of the name is part of the interface.
extern "C" void __cdecl os_change_slahses_according_to_os_type(char *path, int os_type) noexcept
{
    if (path == nullptr)
        return;
    const bool unix_family = os_is_sub_type(static_cast<unsigned>(os_type), OS_TYPE_UNIX) != 0;
    const char from = unix_family ? '\\' : '/';
    const char to = unix_family ? '/' : '\\';
    // os_strchr finds characters, so a trail byte 0x5C stays as it is.
    for (char *p = os_strchr(path, from); p != nullptr; p = os_strchr(p + 1, from))
        *p = to;
}
