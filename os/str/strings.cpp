// String operations: a switch on the DBCS flag between the runtime's byte functions and
// walks by characters. The walks use the lead-byte table of the locale (mbs_len rules: a
// lead byte takes the byte after it unless that is the terminator) rather than per-byte
// runtime calls, which keeps them faster than the runtime's own _mbs functions.
#include "os/str/mbcs.h"

#include "os/core/errors.h"
#include "os/core/handle.h"
#include "os/core/win32.h"
#include "os/str/os_str.h"

#include <cstdlib>
#include <cstring>

namespace osl::str {

namespace {

using Byte = unsigned char;

inline const Byte *ub(const char *p) noexcept { return reinterpret_cast<const Byte *>(p); }
inline char *mut(const Byte *p) noexcept { return reinterpret_cast<char *>(const_cast<Byte *>(p)); }

// The character code at p and its length: lead*256+trail for a pair, the byte otherwise,
// 0 for a lead byte before the terminator (an incomplete character compares as the end).
struct Code {
    unsigned code;
    unsigned len;
};

inline Code code_at(const Byte *p) noexcept
{
    const Byte b = *p;
    if (!g_chars.locale_lead[b])
        return {b, 1};
    if (p[1] == 0)
        return {0, 1};
    return {static_cast<unsigned>(b) << 8 | p[1], 2};
}

// A searched character as a code: negative chars are bytes, codes above 0xFFFF are cut.
inline unsigned code_arg(int ch) noexcept
{
    return (ch < 0 && ch >= -128) ? static_cast<unsigned>(ch) & 0xFFu
                                  : static_cast<unsigned>(ch) & 0xFFFFu;
}

// ---- multibyte walks ------------------------------------------------------------------

inline bool at_start(const Byte *from, const Byte *pos) noexcept
{
    return is_mbs_char_start(reinterpret_cast<const char *>(from),
                             reinterpret_cast<const char *>(pos));
}

inline const Byte *byte_find(const Byte *p, unsigned b) noexcept
{
    return ub(std::strchr(reinterpret_cast<const char *>(p), static_cast<int>(b)));
}

const Byte *mb_strchr(const Byte *s, unsigned code) noexcept
{
    if (code == 0)      // the terminator, as strchr finds it
        return s + std::strlen(reinterpret_cast<const char *>(s));
    if (code <= 0xFF && !g_chars.locale_lead[code]) {
        // A single byte: the runtime's byte search finds candidates, and a candidate that
        // is a trail byte is skipped (the byte after it starts a character).
        for (const Byte *from = s;;) {
            const Byte *hit = byte_find(from, code);
            if (hit == nullptr)
                return nullptr;
            if (at_start(from, hit))
                return hit;
            from = hit + 1;
        }
    }
    for (const Byte *p = s;;) {
        const Code c = code_at(p);
        if (c.code == code)
            return p;
        if (c.code == 0)
            return nullptr;
        p += c.len;
    }
}

// Walks forward (the searched byte is often frequent, a separator for example).
const Byte *mb_strrchr(const Byte *p, unsigned code) noexcept
{
    if (code == 0)
        return p + std::strlen(reinterpret_cast<const char *>(p));
    const Byte *found = nullptr;
    if (code <= 0xFF && !g_chars.locale_lead[code]) {
        for (;;) {
            const Byte b = *p;
            if (b == code)
                found = p;
            if (b == 0)
                return found;
            p += (g_chars.locale_lead[b] && p[1] != 0) ? 2 : 1;
        }
    }
    for (;;) {
        const Code c = code_at(p);
        if (c.code == code)
            found = p;
        if (c.code == 0)
            return found;
        p += c.len;
    }
}

// Byte search for the candidates of mb_strstr: a scan for the first byte with the rest
// compared in place. Not the runtime's strstr, which is several times slower than this
// scan on some runtimes, and candidates are frequent in text full of separators.
const Byte *byte_strstr(const Byte *s, const Byte *sub, std::size_t rest) noexcept
{
    const Byte first = sub[0];
    for (const Byte *p = s;; ++p) {
        const Byte b = *p;
        if (b == first) {
            if (std::strncmp(reinterpret_cast<const char *>(p + 1),
                             reinterpret_cast<const char *>(sub + 1), rest) == 0)
                return p;
        } else if (b == 0) {
            return nullptr;
        }
    }
}

// First occurrence of sub that starts at a character start: candidates from the byte
// search, checked as in mb_strchr.
const Byte *mb_strstr(const Byte *s, const Byte *sub) noexcept
{
    if (*sub == 0)
        return s;
    const std::size_t rest = std::strlen(reinterpret_cast<const char *>(sub + 1));
    for (const Byte *from = s;;) {
        const Byte *hit = byte_strstr(from, sub, rest);
        if (hit == nullptr)
            return nullptr;
        if (at_start(from, hit))    // a lead byte before the terminator ends the text
            return (g_chars.locale_lead[*hit] && hit[1] == 0) ? nullptr : hit;
        from = hit + 1;
    }
}

// Compare by character codes, at most n bytes of each (n < 0: no limit). A pair cut by the
// limit compares as its lead byte on both sides.
int mb_compare(const Byte *a, const Byte *b, long n, bool fold) noexcept
{
    long left = n;
    for (;;) {
        if (left == 0)
            return 0;
        const Byte x = *a;
        const Byte y = *b;
        if (!fold && x == y && !g_chars.locale_lead[x]) {    // the common case: equal single bytes
            if (x == 0)
                return 0;
            ++a;
            ++b;
            if (left > 0)
                --left;
            continue;
        }
        Code ca = code_at(a);
        Code cb = code_at(b);
        if (left == 1) {
            if (ca.len == 2) ca = {x, 1};
            if (cb.len == 2) cb = {y, 1};
        }
        unsigned ka = ca.code;
        unsigned kb = cb.code;
        if (fold) {
            ka = ka > 0xFF ? fold_wide(ka) : g_chars.fold[ka];
            kb = kb > 0xFF ? fold_wide(kb) : g_chars.fold[kb];
        }
        if (ka != kb)
            return ka < kb ? -1 : 1;
        if (ca.code == 0)
            return 0;
        // Equal codes have equal lengths (a byte below 256 never equals a pair's code).
        a += ca.len;
        b += cb.len;
        if (left > 0)
            left = left > static_cast<long>(ca.len) ? left - static_cast<long>(ca.len) : 0;
    }
}

// Single-byte folding compare of at most n bytes (n < 0: no limit): the difference of the
// folded bytes.
int sb_fold_compare(const Byte *a, const Byte *b, long n) noexcept
{
    const unsigned char *fold = g_chars.fold;
    for (; n != 0; ++a, ++b) {
        const int fa = fold[*a];
        const int fb = fold[*b];
        if (fa != fb)
            return fa - fb;
        if (fa == 0)
            return 0;
        if (n > 0)
            --n;
    }
    return 0;
}

// Whether the character code is one of the characters of set.
bool mb_in_set(unsigned code, const Byte *set) noexcept
{
    for (const Byte *q = set; *q != 0;) {
        const Code c = code_at(q);
        if (c.code == 0)
            return false;
        if (c.code == code)
            return true;
        q += c.len;
    }
    return false;
}

const Byte *mb_strpbrk(const Byte *p, const Byte *set) noexcept
{
    for (;;) {
        const Code c = code_at(p);
        if (c.code == 0)
            return nullptr;
        if (mb_in_set(c.code, set))
            return p;
        p += c.len;
    }
}

// The byte length of dst once a lone lead byte at its end is dropped.
std::size_t mb_len_without_lone_lead(const Byte *dst) noexcept
{
    const Byte *p = dst;
    while (*p != 0) {
        if (g_chars.locale_lead[*p]) {
            if (p[1] == 0)
                return static_cast<std::size_t>(p - dst);
            p += 2;
        } else {
            ++p;
        }
    }
    return static_cast<std::size_t>(p - dst);
}

// Copies whole characters of src, at most limit bytes, to dst; returns the bytes written.
// A pair that would not fit, and an incomplete pair, end the copy.
std::size_t mb_copy_chars(Byte *dst, const Byte *src, std::size_t limit) noexcept
{
    std::size_t i = 0;
    while (i < limit && src[i] != 0) {
        if (g_chars.locale_lead[src[i]]) {
            if (src[i + 1] == 0 || i + 2 > limit)
                break;
            dst[i] = src[i];
            dst[i + 1] = src[i + 1];
            i += 2;
        } else {
            dst[i] = src[i];
            ++i;
        }
    }
    return i;
}

thread_local char *t_token_next = nullptr;  // os_strtok's position, one per thread

// os_strtok on a single-byte system: the delimiters as a bit set, one test per byte. It
// shares mb_strtok's position, so a change of state between calls resumes where it was.
char *sb_strtok(char *s, const char *delims) noexcept
{
    Byte *p = reinterpret_cast<Byte *>(s != nullptr ? s : t_token_next);
    if (p == nullptr)
        return nullptr;
    unsigned char set[32] = {};
    for (const Byte *d = ub(delims); *d != 0; ++d)
        set[*d >> 3] = static_cast<unsigned char>(set[*d >> 3] | (1u << (*d & 7)));
    const auto in_set = [&set](Byte b) { return (set[b >> 3] >> (b & 7)) & 1u; };
    while (*p != 0 && in_set(*p))
        ++p;
    if (*p == 0) {
        t_token_next = nullptr;
        return nullptr;
    }
    Byte *token = p;
    while (*p != 0 && !in_set(*p))
        ++p;
    if (*p != 0) {
        *p = 0;
        t_token_next = reinterpret_cast<char *>(p + 1);
    } else {
        t_token_next = nullptr;
    }
    return reinterpret_cast<char *>(token);
}

char *mb_strtok(char *s, const char *delims) noexcept
{
    Byte *p = reinterpret_cast<Byte *>(s != nullptr ? s : t_token_next);
    if (p == nullptr)
        return nullptr;
    const Byte *set = ub(delims);
    // Skip leading delimiters.
    for (;;) {
        const Code c = code_at(p);
        if (c.code == 0 || !mb_in_set(c.code, set))
            break;
        p += c.len;
    }
    if (*p == 0 || code_at(p).code == 0) {
        t_token_next = nullptr;
        return nullptr;
    }
    Byte *token = p;
    for (;;) {
        const Code c = code_at(p);
        if (c.code == 0) {
            *p = 0;     // an incomplete pair ends the text
            t_token_next = nullptr;
            break;
        }
        if (mb_in_set(c.code, set)) {
            for (unsigned k = 0; k < c.len; ++k)
                p[k] = 0;
            t_token_next = reinterpret_cast<char *>(p + c.len);
            break;
        }
        p += c.len;
    }
    return reinterpret_cast<char *>(token);
}

} // namespace

// Internal users (paths, messages) search with these as os_strchr/os_strstr do.
const char *find_char(const char *s, int ch) noexcept
{
    if (!dbcs_on())
        return std::strchr(s, ch);
    return reinterpret_cast<const char *>(mb_strchr(ub(s), code_arg(ch)));
}

const char *find_last_char(const char *s, int ch) noexcept
{
    if (!dbcs_on())
        return std::strrchr(s, ch);
    return reinterpret_cast<const char *>(mb_strrchr(ub(s), code_arg(ch)));
}

const char *find_str(const char *s, const char *sub) noexcept
{
    if (!dbcs_on())
        return std::strstr(s, sub);
    return reinterpret_cast<const char *>(mb_strstr(ub(s), ub(sub)));
}

} // namespace osl::str

using namespace osl::str;

extern "C" int __cdecl os_strcmp(const char *a, const char *b) noexcept
{
    if (dbcs_on())
        return mb_compare(ub(a), ub(b), -1, false);
    const int r = std::strcmp(a, b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

extern "C" int __cdecl os_strncmp(const char *a, const char *b, int n, int /*ignored*/) noexcept
{
    // A negative n is no limit, as it is for strncmp's size_t.
    if (dbcs_on())
        return mb_compare(ub(a), ub(b), n, false);
    return std::strncmp(a, b, static_cast<std::size_t>(n));
}

extern "C" int __cdecl os_strnicmp(const char *a, const char *b, int n, int /*ignored*/) noexcept
{
    if (n == 0)
        return 0;
    if (dbcs_on())          // a negative n is no limit, as for os_strncmp
        return mb_compare(ub(a), ub(b), n, true);
    return sb_fold_compare(ub(a), ub(b), n);
}

extern "C" int __cdecl os_stricmp(const char *a, const char *b) noexcept
{
    // This one switches on the character-set type, not the DBCS flag: an English system
    // with double-byte support compares with the folding table.
    if (charset_type() == 2)
        return mb_compare(ub(a), ub(b), -1, true);
    return sb_fold_compare(ub(a), ub(b), -1);
}

extern "C" char *__cdecl os_strchr(const char *s, int ch) noexcept
{
    return const_cast<char *>(find_char(s, ch));
}

extern "C" char *__cdecl os_strrchr(const char *s, int ch) noexcept
{
    return const_cast<char *>(find_last_char(s, ch));
}

extern "C" int __cdecl os_reverse_find(const char *s, int ch) noexcept
{
    const char *hit = find_last_char(s, ch);
    return hit == nullptr ? -1 : static_cast<int>(hit - s);
}

extern "C" char *__cdecl os_strstr(const char *s, const char *sub) noexcept
{
    return const_cast<char *>(find_str(s, sub));
}

extern "C" char *__cdecl os_strtok(char *s, const char *delims) noexcept
{
    if (delims == nullptr)
        return nullptr;
    // One position, the layer's own, whatever the character state: with the runtime's
    // beside it, a change of state between calls would resume from a stale one.
    return dbcs_on() ? mb_strtok(s, delims) : sb_strtok(s, delims);
}

extern "C" char *__cdecl os_strpbrk(const char *s, const char *set) noexcept
{
    if (dbcs_on())
        return mut(mb_strpbrk(ub(s), ub(set)));
    return const_cast<char *>(std::strpbrk(s, set));
}

extern "C" char *__cdecl os_strrpbrk(const char *s, const char *set) noexcept
{
    char *result = nullptr;
    const char *p = s;
    for (;;) {
        char *hit = os_strpbrk(p, set);
        if (hit == nullptr)
            return result;
        result = hit;
        // On after the whole character: resuming at a double-byte hit's trail byte would
        // report that byte (a '\\' in code page 932) as a hit of its own.
        p = hit + mbs_len(hit);
        if (*p == '\0')
            return result;
    }
}

extern "C" size_t __cdecl os_strspn(const char *s, const char *set) noexcept
{
    if (!dbcs_on())
        return std::strspn(s, set);
    const Byte *p = ub(s);
    for (;;) {
        const Code c = code_at(p);
        if (c.code == 0 || !mb_in_set(c.code, ub(set)))
            return static_cast<size_t>(p - ub(s));
        p += c.len;
    }
}

extern "C" size_t __cdecl os_get_char_count(const char *s) noexcept
{
    if (!dbcs_on())
        return std::strlen(s);
    const unsigned char *lead = g_chars.locale_lead;
    const Byte *p = ub(s);
    size_t count = 0;
    for (;;) {
        const Byte b = *p;
        if (b == 0)
            return count;
        if (lead[b]) {
            if (p[1] == 0)
                return count;   // an incomplete pair ends the text
            p += 2;
        } else {
            ++p;
        }
        ++count;
    }
}

extern "C" size_t __cdecl os_get_char_count_in_n_bytes(const char *s, unsigned n) noexcept
{
    if (n == 0)
        return 0;
    if (!dbcs_on()) {
        size_t len = 0;     // never reads past the terminator
        while (len < n && s[len] != '\0')
            ++len;
        return len;
    }
    const Byte *p = ub(s);
    size_t count = 0;
    size_t i = 0;
    while (i < n && p[i] != 0) {
        if (g_chars.locale_lead[p[i]]) {
            if (i + 1 >= n || p[i + 1] == 0)
                break;  // cut by the limit or by the terminator: not a character
            i += 2;
        } else {
            ++i;
        }
        ++count;
    }
    return count;
}

extern "C" char *__cdecl os_strncat(char *dst, const char *src, int n, int /*ignored*/) noexcept
{
    // strncat takes n as a size_t: a negative n would append without any bound.
    if (n < 0)
        return dst;
    if (!dbcs_on())
        return std::strncat(dst, src, static_cast<size_t>(n));
    const size_t limit = static_cast<size_t>(n);
    Byte *end = reinterpret_cast<Byte *>(dst) + mb_len_without_lone_lead(ub(dst));
    end[mb_copy_chars(end, ub(src), limit)] = 0;
    return dst;
}

extern "C" char *__cdecl os_strncpy(char *dst, const char *src, int n, int /*ignored*/) noexcept
{
    // strncpy pads to n bytes: a negative n taken as a size_t would pad across memory.
    if (n <= 0)
        return dst;
    if (!dbcs_on())
        return std::strncpy(dst, src, static_cast<size_t>(n));
    const size_t limit = static_cast<size_t>(n);
    const size_t copied = mb_copy_chars(reinterpret_cast<Byte *>(dst), ub(src), limit);
    std::memset(dst + copied, 0, limit - copied);     // pads like strncpy
    return dst;
}

extern "C" char *__cdecl os_strncpyz(char *dst, const char *src, unsigned size) noexcept
{
    // A negative size would put dst[size - 1] before dst.
    if (size == 0 || osl::negative_size(size))
        return dst;
    if (size > 1)
        os_strncpy(dst, src, static_cast<int>(size - 1), 0);
    dst[size - 1] = '\0';
    return dst;
}

extern "C" int __cdecl os_is_last_char(const char *s, int ch) noexcept
{
    if (*s == '\0')
        return 0;
    const char *hit = find_last_char(s, ch & 0xFF);
    return (hit != nullptr && hit[0] != '\0' && hit[1] == '\0') ? 1 : 0;
}

extern "C" char *__cdecl os_tolower(char *s) noexcept
{
    if (s == nullptr)
        return nullptr;
    ::CharLowerA(s);
    return s;
}

extern "C" char *__cdecl os_toupper(char *s) noexcept
{
    if (s == nullptr)
        return nullptr;
    ::CharUpperA(s);
    return s;
}

extern "C" char *__cdecl os_strstri(const char *s, const char *sub) noexcept
{
    const size_t ls = std::strlen(s);
    const size_t lsub = std::strlen(sub);
    if (lsub > ls)
        return nullptr;
    osl::ScratchBuffer<8192> buf(ls + lsub + 2);   // the common case never touches the heap
    if (!buf)
        return nullptr;
    char *low_s = buf.get();
    char *low_sub = low_s + ls + 1;
    std::memcpy(low_s, s, ls + 1);
    std::memcpy(low_sub, sub, lsub + 1);
    ::CharLowerA(low_s);
    ::CharLowerA(low_sub);
    const char *hit = find_str(low_s, low_sub);
    if (hit == nullptr)
        return nullptr;
    const size_t offset = static_cast<size_t>(hit - low_s);
    return offset <= ls ? const_cast<char *>(s + offset) : nullptr;
}

extern "C" char *__cdecl os_strdup(const char *s) noexcept
{
    if (s == nullptr)
        return nullptr;
    const size_t n = std::strlen(s) + 1;
    char *p = static_cast<char *>(std::malloc(n));
    if (p != nullptr)
        std::memcpy(p, s, n);
    return p;
}

extern "C" void __cdecl os_strdup_free(char *p) noexcept
{
    std::free(p);
}

extern "C" int32_t __cdecl os_replace_str(const char *src, char *dst, const char *find,
                                          const char *replacement) noexcept
{
    if (src == nullptr || dst == nullptr || find == nullptr || replacement == nullptr)
        return OS_RC_NULL_ARG;
    dst[0] = '\0';
    if (*src == '\0' || *find == '\0')
        return OS_RC_SUCCESS;      // an empty pattern gives an empty result, not a copy
    const size_t lfind = std::strlen(find);
    const size_t lrep = std::strlen(replacement);
    char *out = dst;
    const char *rest = src;
    for (const char *hit; (hit = find_str(rest, find)) != nullptr; rest = hit + lfind) {
        std::memcpy(out, rest, static_cast<size_t>(hit - rest));
        out += hit - rest;
        std::memcpy(out, replacement, lrep);
        out += lrep;
    }
    std::strcpy(out, rest);
    return OS_RC_SUCCESS;
}

extern "C" void __cdecl os_str_many_to_one(char *dst, unsigned size, const char *const *list,
                                           const char *separator) noexcept
{
    // Size 0 has no room even for the terminator.
    if (dst == nullptr || size == 0 || osl::negative_size(size))
        return;
    dst[0] = '\0';
    if (list == nullptr)
        return;
    const size_t lsep = separator != nullptr ? std::strlen(separator) : 0;
    size_t remaining = size;
    char *out = dst;
    for (const char *const *e = list; *e != nullptr; ++e) {
        const size_t len = std::strlen(*e);
        if (len == 0)
            continue;
        if (len > remaining - 1) {
            if (remaining - 1 >= 3) {
                std::memcpy(out, "...", 3);
                out += 3;
            }
            break;
        }
        std::memcpy(out, *e, len);
        out += len;
        remaining -= len;
        if (e[1] == nullptr)
            break;
        if (lsep != 0) {
            if (lsep > remaining - 1)
                break;
            std::memcpy(out, separator, lsep);
            out += lsep;
            remaining -= lsep;
        }
    }
    *out = '\0';
}
