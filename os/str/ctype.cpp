// Character classes: single-byte classes of the runtime's locale, multibyte classes of the
// code page (the character type of the character, as the runtime's _ismbc functions see it),
// and the two constant file-name tables.
#include "os/str/mbcs.h"

#include "os/core/win32.h"
#include "os/str/os_str.h"

#include <cctype>
#include <cstdlib>
#include <cwctype>

namespace osl::str {

namespace {

enum Class : unsigned {
    kDigit = 1u << 0,
    kAlpha = 1u << 1,
    kPrint = 1u << 2,
    kSpace = 1u << 3,
    kPunct = 1u << 4,
};

// A negative char passed as int stands for its byte.
inline int byte_arg(int c) noexcept { return (c < 0 && c >= -128) ? c & 0xFF : c; }

// Classes of a character code in the locale's code page; a code that is no character of
// it is in no class.
unsigned mb_classes(int c) noexcept
{
    if (c < 0 || c > 0xFFFF)
        return 0;
    if (c <= 0xFF) {
        if (c == 0 || g_chars.locale_lead[c] || !g_chars.single[c])
            return 0;
        unsigned k = 0;
        const bool kana_letter = g_chars.kana[c] == kKanaLetter;
        const bool kana_symbol = g_chars.kana[c] == kKanaSymbol;
        if (std::isdigit(c)) k |= kDigit;
        if (std::isalpha(c) || kana_letter) k |= kAlpha;
        if (std::isprint(c) || kana_letter || kana_symbol) k |= kPrint;
        if (std::isspace(c)) k |= kSpace;
        if (std::ispunct(c) || kana_symbol) k |= kPunct;
        return k;
    }
    const auto lead = static_cast<unsigned char>(c >> 8);
    const auto trail = static_cast<unsigned char>(c & 0xFF);
    if (!g_chars.locale_lead[lead] || !is_pair(lead, trail))
        return 0;
    const char two[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    wchar_t wc = 0;
    if (::MultiByteToWideChar(g_chars.code_page == 0 ? CP_ACP : g_chars.code_page,
                              MB_ERR_INVALID_CHARS, two, 2, &wc, 1) != 1)
        return 0;
    WORD type = 0;
    if (!::GetStringTypeW(CT_CTYPE1, &wc, 1, &type))
        return 0;
    unsigned k = 0;
    if (type & C1_DIGIT) k |= kDigit;
    if (type & (C1_ALPHA | C1_UPPER | C1_LOWER)) k |= kAlpha;
    if (!(type & C1_CNTRL)) k |= kPrint;
    if (type & C1_SPACE) k |= kSpace;
    if (type & C1_PUNCT) k |= kPunct;
    return k;
}

// The code of the character at p within n bytes for the multibyte classes; -1 when there is
// none (n <= 0, the terminator, a broken or invalid character).
int mb_code_at(const char *p, int n) noexcept
{
    if (n <= 0)
        return -1;
    const int m = mblen(p, n);
    if (m <= 0)
        return -1;
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return m == 2 ? (u[0] << 8 | u[1]) : u[0];
}

int char_class(const char *p, int n, int (*single)(int), unsigned mb) noexcept
{
    if (n <= 0)
        return 0;
    if (!dbcs_on())
        return single(static_cast<unsigned char>(*p));
    const int code = mb_code_at(p, n);
    return code >= 0 && (mb_classes(code) & mb) != 0 ? 1 : 0;
}

int sb_print(int c) noexcept { return g_chars.print[c & 0xFF]; }

int isdigit_fn(int c) { return std::isdigit(c); }
int isalpha_fn(int c) { return std::isalpha(c); }
int isalnum_fn(int c) { return std::isalnum(c); }
int ispunct_fn(int c) { return std::ispunct(c); }
int isspace_fn(int c) { return std::isspace(c); }
int print_fn(int c) { return sb_print(c); }

// Whether a wide character may stand in an identifier beside letters and digits.
bool wide_is_alnum(wchar_t wc) noexcept
{
    return std::iswalpha(static_cast<wint_t>(wc)) || std::iswdigit(static_cast<wint_t>(wc));
}

// File-name characters: everything from 0x20 up except the listed separators and wildcards.
struct NameTable {
    unsigned char allowed[256];
};

constexpr NameTable make_name_table(const char *refused) noexcept
{
    NameTable t{};
    for (int b = 0x20; b < 256; ++b)
        t.allowed[b] = 1;
    for (const char *r = refused; *r != '\0'; ++r)
        t.allowed[static_cast<unsigned char>(*r)] = 0;
    return t;
}

constexpr NameTable kDosNames = make_name_table(" \"*+,./:;<=>?[\\]|");
constexpr NameTable kWin32Names = make_name_table("\"*/:;<>?\\|");

} // namespace

int is_wide_ident_char(wchar_t wc) noexcept { return wide_is_alnum(wc) || wc == 0xFF3F; }

} // namespace osl::str

using namespace osl::str;

// ---- code classifiers -------------------------------------------------------------------

extern "C" int __cdecl os_is_sb_digit(int c) noexcept
{
    c = byte_arg(c);
    return dbcs_on() ? ((mb_classes(c) & kDigit) ? 1 : 0) : std::isdigit(c);
}

extern "C" int __cdecl os_is_sb_alpha(int c) noexcept
{
    c = byte_arg(c);
    return dbcs_on() ? ((mb_classes(c) & kAlpha) ? 1 : 0) : std::isalpha(c);
}

extern "C" int __cdecl os_is_sb_alnum(int c) noexcept
{
    c = byte_arg(c);
    return dbcs_on() ? ((mb_classes(c) & (kAlpha | kDigit)) ? 1 : 0) : std::isalnum(c);
}

extern "C" int __cdecl os_is_sb_punct(int c) noexcept
{
    c = byte_arg(c);
    return dbcs_on() ? ((mb_classes(c) & kPunct) ? 1 : 0) : std::ispunct(c);
}

extern "C" int __cdecl os_is_sb_print(int c) noexcept
{
    c = byte_arg(c);
    return dbcs_on() ? ((mb_classes(c) & kPrint) ? 1 : 0) : sb_print(c);
}

extern "C" int __cdecl os_isspace(int c) noexcept
{
    c = byte_arg(c);
    return dbcs_on() ? ((mb_classes(c) & kSpace) ? 1 : 0) : g_chars.space[c & 0xFF];
}

extern "C" int __cdecl os_is_sb_space(int c) noexcept
{
    return g_chars.space[c & 0xFF];     // never switches: the low byte only
}

// ---- character classifiers -----------------------------------------------------------

extern "C" int __cdecl os_is_char_digit(const char *p, int n) noexcept
{
    return char_class(p, n, isdigit_fn, kDigit);
}

extern "C" int __cdecl os_is_char_alpha(const char *p, int n) noexcept
{
    return char_class(p, n, isalpha_fn, kAlpha);
}

extern "C" int __cdecl os_is_char_alnum(const char *p, int n) noexcept
{
    return char_class(p, n, isalnum_fn, kAlpha | kDigit);
}

extern "C" int __cdecl os_is_char_punct(const char *p, int n) noexcept
{
    return char_class(p, n, ispunct_fn, kPunct);
}

extern "C" int __cdecl os_is_char_print(const char *p, int n) noexcept
{
    return char_class(p, n, print_fn, kPrint);
}

extern "C" int __cdecl os_is_char_orv_print(const char *p, int n) noexcept
{
    return char_class(p, n, print_fn, kPrint);
}

extern "C" int __cdecl os_is_char_space(const char *p, int n) noexcept
{
    return char_class(p, n, isspace_fn, kSpace);   // the runtime's isspace, not the table
}

extern "C" int __cdecl os_is_char_oracle_id(const char *p, int n) noexcept
{
    if (n <= 0)
        return 0;
    if (dbcs_on()) {
        const int m = osl::str::mblen(p, n);
        if (m <= 0)
            return 0;
        if (m >= 2) {
            wchar_t wc = 0;
            if (std::mbtowc(&wc, p, static_cast<size_t>(m)) <= 0)
                return 0;
            return (wide_is_alnum(wc) || wc == 0xFF3F || wc == 0xFF03 || wc == 0xFF04) ? 1 : 0;
        }
    }
    const auto b = static_cast<unsigned char>(*p);
    const bool alnum = dbcs_on() ? (mb_classes(b) & (kAlpha | kDigit)) != 0 : std::isalnum(b) != 0;
    return (alnum || b == '_' || b == '#' || b == '$') ? 1 : 0;
}

// ---- file-name characters ------------------------------------------------------------

extern "C" int __cdecl os_is_dos_char(int c) noexcept
{
    return kDosNames.allowed[c & 0xFF];
}

extern "C" int __cdecl os_is_win32_char(int c) noexcept
{
    return kWin32Names.allowed[c & 0xFF];
}
