// The character state and the primitives every string walk of the layer uses.
//
// Two switches exist and can disagree: dbcs_on() (the system's double-byte metric) picks
// the multibyte path of the string and class functions; charset_type() (xeOsCharsetType)
// picks it in os_stricmp and in the directory and message code (multibyte when > 1).
//
// Two ways of measuring a character, both from the locale os_setlocale selected:
//  - char_len(): the character as the locale's mblen sees it. A broken pair (lead byte
//    before the terminator or before a byte that does not complete a character) counts as
//    one byte, so a walk always advances and a byte after a broken lead is seen as itself.
//    os_char_len and the cutting copies (fit_chars) measure with this.
//  - mbs_len(): the character as the runtime's _mbs functions see it: a lead byte takes the
//    following byte whatever it is, unless that is the terminator. The string operations
//    (os_strchr, os_strrchr, os_reverse_find, ...) walk with this, and so does every walk
//    over a path, file or key name: the system reads names this way too (CharNextA, and the
//    conversion that gives the file system "ab\x81.txt" as "ab" + one character + "txt"),
//    so the separators and dots a path function finds are the ones the system sees.
// Both are 1 everywhere when the DBCS flag is 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace osl::str {

// Everything os_setlocale derives. Plain stores, no lock: callers set it up once before
// they start threads that use the string layer.
struct CharState {
    int dbcs = 0;                   // GetSystemMetrics(SM_DBCSENABLED), stored as returned
    int os_lang = 1;                // os_get_os_lang() at the last os_setlocale
    bool ready = false;             // the locale tables below have been built
    bool has_leads = false;         // the locale's code page has lead bytes
    unsigned code_page = 0;         // the locale's code page (0: the runtime's C locale)
    unsigned char fold[256] = {};   // tolower(b) in the locale
    unsigned char space[256] = {};  // isspace(b) in the locale, class bits truncated to a byte
    unsigned char print[256] = {};  // 1 when isprint(b) in the locale
    unsigned char locale_lead[256] = {};  // 1 when the locale's code page takes b as a lead byte
    unsigned char single[256] = {}; // 1 when b alone is a character of the locale's code page
    uint32_t pair[256][8] = {};     // bit t of pair[lead]: lead,t is a character of the code page
    unsigned char kana[256] = {};   // single-byte katakana: kKanaLetter or kKanaSymbol
    uint16_t wide_upper[26] = {};   // double-byte codes of the full-width letters A..Z (0: none)
    uint16_t wide_lower[26] = {};   // and of a..z, as the locale's code page writes them
};

extern CharState g_chars;

constexpr unsigned char kKanaLetter = 1;
constexpr unsigned char kKanaSymbol = 2;

// ---- switches -------------------------------------------------------------------------

inline bool dbcs_on() noexcept { return g_chars.dbcs != 0; }

// xeOsCharsetType as it stands (callers of the DLL can write it).
int charset_type() noexcept;

// 0 English, 1 single-byte, 2 double-byte, from the OS language and the DBCS metric.
constexpr int charset_type_for(int os_lang, int dbcs) noexcept
{
    return os_lang == 1 ? 0 : (dbcs != 0 ? 2 : 1);
}

// ---- the two lead-byte facts ------------------------------------------------------------
// Both follow the locale os_setlocale selected. The escape decoder (os/msg/codec) and
// os_csinc ask the other question, the system ANSI code page's (IsDBCSLeadByte).

inline bool is_locale_lead(unsigned char b) noexcept { return g_chars.locale_lead[b] != 0; }

inline bool is_pair(unsigned char lead, unsigned char trail) noexcept
{
    return (g_chars.pair[lead][trail >> 5] >> (trail & 31)) & 1u;
}

// The double-byte code folded to lower case: the locale's full-width capitals become their
// small forms, every other code stays.
inline unsigned fold_wide(unsigned code) noexcept
{
    if (code < g_chars.wide_upper[0] || code > g_chars.wide_upper[25])
        return code;
    for (int i = 0; i < 26; ++i)
        if (g_chars.wide_upper[i] == code)
            return g_chars.wide_lower[i];
    return code;
}

// os_mblen: 0 at the terminator or for n == 0; 2 for a complete valid pair within n bytes;
// -1 for a broken pair or a byte that is no character of the code page; 1 otherwise.
// Our own answer rather than the runtime's mblen, whose result on a broken pair differs
// between runtimes. A negative n means "no limit" as it does for the runtime's size_t.
int mblen(const char *p, long n) noexcept;

// ---- walking ------------------------------------------------------------------------------

// Bytes of the character at p as the locale's mblen sees it; never below 1.
inline std::size_t char_len(const char *p) noexcept
{
    if (!dbcs_on())
        return 1;
    const auto b = static_cast<unsigned char>(*p);
    if (g_chars.locale_lead[b] && p[1] != '\0' && is_pair(b, static_cast<unsigned char>(p[1])))
        return 2;
    return 1;
}

// The same, within n bytes (n >= 1).
inline std::size_t char_len(const char *p, std::size_t n) noexcept
{
    return n < 2 ? 1 : char_len(p);
}

// The runtime's _mbs view without the DBCS switch: 2 when p holds a lead byte followed by
// anything but the terminator.
inline std::size_t mbs_len_raw(const char *p) noexcept
{
    return (g_chars.locale_lead[static_cast<unsigned char>(*p)] && p[1] != '\0') ? 2 : 1;
}

// Bytes of the character at p as the string operations see it; never below 1.
inline std::size_t mbs_len(const char *p) noexcept
{
    return dbcs_on() ? mbs_len_raw(p) : 1;
}

// Whether pos starts a character by the mbs_len rules, given a character start `from` at or
// before pos and no terminator between them. Lets a fast byte search (strchr, strstr) find
// candidates that are then checked without walking the whole text. Sound because a byte
// that cannot be a lead byte always ends a character (a single byte, or a trail byte), so
// the run of possible lead bytes right before pos starts on a character boundary and pairs
// up from there: pos starts a character exactly when that run has even length. The run is
// bounded by `from`, so checking successive candidates stays linear in the text. Only the
// lead-byte set is used (a lead byte takes any non-zero byte after it), so this holds in
// every double-byte code page whatever its trail-byte ranges; it is not valid for the
// char_len rules, where a broken pair is one byte.
inline bool is_mbs_char_start(const char *from, const char *pos) noexcept
{
    const auto *lo = reinterpret_cast<const unsigned char *>(from);
    const auto *q = reinterpret_cast<const unsigned char *>(pos);
    const auto *const p = q;
    while (q > lo && g_chars.locale_lead[q[-1]])
        --q;
    return ((p - q) & 1) == 0;
}

// Bytes of the longest run of whole characters at the start of s that fits max bytes: a
// cut there never splits a double-byte character.
inline std::size_t fit_chars(const char *s, std::size_t max) noexcept
{
    std::size_t n = 0;
    for (const char *p = s; *p != '\0';) {
        const std::size_t len = char_len(p);
        if (n + len > max)
            break;
        n += len;
        p += len;
    }
    return n;
}

// ---- searching (os_strchr, os_strrchr, os_strstr without the exports' casts) ----------

// First / last character ch of s (a byte, or lead*256+trail), or the first occurrence of
// sub at a character start; byte functions when the DBCS flag is 0.
const char *find_char(const char *s, int ch) noexcept;
const char *find_last_char(const char *s, int ch) noexcept;
const char *find_str(const char *s, const char *sub) noexcept;

// Whether a wide character may stand in an identifier: a letter or digit by the runtime's
// wide classes, or the full-width low line.
int is_wide_ident_char(wchar_t wc) noexcept;

// ---- state derivation (seams for tests) -----------------------------------------------

// The system facts os_setlocale reads; the derivation is separate so that combinations the
// test machine does not have (an English system with double-byte support) can be checked.
struct SystemFacts {
    int os_lang;  // os_get_os_lang()
    int dbcs;     // GetSystemMetrics(SM_DBCSENABLED)
};

SystemFacts read_system_facts() noexcept;
void apply_system_facts(const SystemFacts &facts) noexcept;

// Rebuilds the folding, space, printable and lead-byte tables from the runtime's locale.
void rebuild_locale_tables() noexcept;

} // namespace osl::str
