// The character state: os_setlocale derives it, and the multibyte primitives and the
// position tests measure characters by it.
#include "os/str/mbcs.h"

#include "os/core/win32.h"
#include "os/env/sys/os_sys.h"
#include "os/str/os_str.h"

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <mbctype.h>

// Exported data (declared in os_str.h); callers read, and may write, it.
// Zero until os_setlocale runs.
int xeOsCharsetType = 0;
// Exported for other programs only: this library never reads or writes it.
int xeOsCharsetType_unix = 0;

namespace osl::str {

CharState g_chars;

namespace {

// Whether the len bytes at s are exactly one character of the code page. Code page 0 is
// the runtime's C locale, which converts with the system ANSI code page.
bool is_one_char(unsigned cp, const char *s, int len) noexcept
{
    wchar_t wc[2];
    return ::MultiByteToWideChar(cp == 0 ? CP_ACP : cp, MB_ERR_INVALID_CHARS, s, len, wc, 2) == 1;
}

// The double-byte code of wc in the code page, 0 when it has none.
uint16_t wide_code(unsigned cp, wchar_t wc) noexcept
{
    char out[4];
    BOOL lossy = FALSE;
    const int n = ::WideCharToMultiByte(cp == 0 ? CP_ACP : cp, 0, &wc, 1, out, sizeof out,
                                        nullptr, &lossy);
    if (n != 2 || lossy)
        return 0;
    return static_cast<uint16_t>(static_cast<unsigned char>(out[0]) << 8
                                 | static_cast<unsigned char>(out[1]));
}

} // namespace

int charset_type() noexcept { return xeOsCharsetType; }

SystemFacts read_system_facts() noexcept
{
    return SystemFacts{os_get_os_lang(), ::GetSystemMetrics(SM_DBCSENABLED)};
}

void apply_system_facts(const SystemFacts &facts) noexcept
{
    g_chars.os_lang = facts.os_lang;
    g_chars.dbcs = facts.dbcs;
    xeOsCharsetType = charset_type_for(facts.os_lang, facts.dbcs);
}

void rebuild_locale_tables() noexcept
{
    CharState &st = g_chars;
    st.code_page = ::___lc_codepage_func();
    const bool multibyte = MB_CUR_MAX > 1;
    st.has_leads = false;
    for (int b = 0; b < 256; ++b) {
        st.fold[b] = static_cast<unsigned char>(std::tolower(b));
        st.space[b] = static_cast<unsigned char>(std::isspace(b));
        st.print[b] = std::isprint(b) ? 1 : 0;
        st.locale_lead[b] = (multibyte && b != 0 && isleadbyte(b)) ? 1 : 0;
        st.has_leads = st.has_leads || st.locale_lead[b] != 0;
        const char one = static_cast<char>(b);
        st.single[b] = (b != 0 && !st.locale_lead[b] && is_one_char(st.code_page, &one, 1)) ? 1 : 0;
        for (uint32_t &w : st.pair[b])
            w = 0;
        if (st.locale_lead[b]) {
            for (int t = 1; t < 256; ++t) {
                const char two[2] = {static_cast<char>(b), static_cast<char>(t)};
                if (is_one_char(st.code_page, two, 2))
                    st.pair[b][t >> 5] |= 1u << (t & 31);
            }
        }
    }
    // Single-byte katakana (code page 932): the half-width letters and their symbols.
    for (int b = 0x80; b < 256; ++b) {
        st.kana[b] = 0;
        if (!st.has_leads || st.locale_lead[b] || !st.single[b])
            continue;
        const char one = static_cast<char>(b);
        wchar_t wc = 0;
        if (::MultiByteToWideChar(st.code_page == 0 ? CP_ACP : st.code_page, 0, &one, 1, &wc, 1) != 1)
            continue;
        if (wc >= 0xFF66 && wc <= 0xFF9F)
            st.kana[b] = kKanaLetter;
        else if (wc >= 0xFF61 && wc <= 0xFF65)
            st.kana[b] = kKanaSymbol;
    }
    // Full-width letters, folded by the case-insensitive multibyte compares.
    for (int i = 0; i < 26; ++i) {
        st.wide_upper[i] = st.has_leads ? wide_code(st.code_page, static_cast<wchar_t>(0xFF21 + i)) : 0;
        st.wide_lower[i] = st.has_leads ? wide_code(st.code_page, static_cast<wchar_t>(0xFF41 + i)) : 0;
        if (st.wide_upper[i] == 0 || st.wide_lower[i] == 0)
            st.wide_upper[i] = st.wide_lower[i] = 0;
    }
    st.ready = true;
}

int mblen(const char *p, long n) noexcept
{
    if (p == nullptr || n == 0 || *p == '\0')
        return 0;
    if (!g_chars.ready)                 // before os_setlocale: the runtime's C locale
        return std::mblen(p, n < 0 ? MB_LEN_MAX : static_cast<std::size_t>(n));
    const auto b = static_cast<unsigned char>(p[0]);
    if (g_chars.locale_lead[b]) {
        if (n == 1 || p[1] == '\0')
            return -1;
        return is_pair(b, static_cast<unsigned char>(p[1])) ? 2 : -1;
    }
    return g_chars.single[b] ? 1 : -1;
}

namespace {

// The walk behind both position tests: true when pos is the lead byte (want_lead) or the
// trail byte of a double-byte character, found by walking from the start of s.
bool points_to(const char *s, const char *pos, bool want_lead) noexcept
{
    if (s == nullptr || pos == nullptr || !dbcs_on() || !g_chars.has_leads)
        return false;
    for (const char *q = s; q <= pos; ++q) {
        const auto b = static_cast<unsigned char>(*q);
        if (b == 0)
            return false;
        if (g_chars.locale_lead[b]) {
            if (q == pos)
                return want_lead;
            ++q;                        // taken as the trail byte, whatever its value
            if (q == pos)
                return !want_lead;
            if (*q == '\0')
                return false;
        } else if (q == pos) {
            return false;
        }
    }
    return false;
}

} // namespace

} // namespace osl::str

using osl::str::g_chars;

extern "C" char *__cdecl os_setlocale(int category, const char *locale) noexcept
{
    char *result = std::setlocale(category, locale);
    // The runtime's _mbs functions keep their own code page; make it follow the locale so
    // that they and the layer agree on lead bytes.
    _setmbcp(_MB_CP_LOCALE);
    osl::str::apply_system_facts(osl::str::read_system_facts());
    osl::str::rebuild_locale_tables();
    return result;
}

extern "C" int __cdecl os_is_dbcs_on(void) noexcept { return g_chars.dbcs; }

extern "C" int __cdecl os_get_encoding_method(void) noexcept { return g_chars.dbcs != 0 ? 1 : 0; }

extern "C" int __cdecl os_mblen(const char *p, int n) noexcept
{
    return osl::str::mblen(p, n);
}

extern "C" int __cdecl os_char_len(const char *p, int n) noexcept
{
    if (!osl::str::dbcs_on())
        return 1;
    const int m = osl::str::mblen(p, n);
    return m > 0 ? m : 1;
}

namespace {

// Reports the kind the DBCS flag selects into kind (when given); true when it is multibyte.
bool report_kind(int *kind) noexcept
{
    const bool multi = osl::str::dbcs_on();
    if (kind != nullptr)
        *kind = multi ? OS_CS_KIND_MULTI : OS_CS_KIND_SINGLE;
    return multi;
}

} // namespace

extern "C" int __cdecl os_char_len_set_cs_type(const char *p, int n, int *kind) noexcept
{
    if (!report_kind(kind))
        return 1;
    const int m = osl::str::mblen(p, n);
    return m > 0 ? m : 1;
}

extern "C" int __cdecl os_mblen_set_cs_type(const char *p, int n, int *kind) noexcept
{
    return report_kind(kind) ? osl::str::mblen(p, n) : 1;
}

extern "C" int __cdecl os_is_point_to_lead_byte(const char *s, const char *pos) noexcept
{
    return osl::str::points_to(s, pos, true) ? -1 : 0;
}

extern "C" int __cdecl os_is_point_to_trail_byte(const char *s, const char *pos) noexcept
{
    return osl::str::points_to(s, pos, false) ? -1 : 0;
}

extern "C" int __cdecl os_canbe_trail_byte(int byte) noexcept
{
    const unsigned b = static_cast<unsigned>(byte) & 0xFFu;
    return (b >= 0x40 && b <= 0xFC && b != 0x7F) ? 1 : 0;
}

// The system ANSI code page's lead bytes (IsDBCSLeadByte), not the locale's. Besides these
// two, only the escape decoder's table (build_ansi_lead_table, os/msg/codec) asks the system.
extern "C" char *__cdecl os_csinc(const char *p) noexcept
{
    if (p == nullptr)
        return nullptr;
    if (osl::str::dbcs_on() && ::IsDBCSLeadByte(static_cast<BYTE>(p[0])) && p[1] != '\0'
        && os_canbe_trail_byte(static_cast<unsigned char>(p[1])))
        return const_cast<char *>(p + 2);
    return const_cast<char *>(p + 1);
}

extern "C" char *__cdecl os_csninc(const char *p, unsigned count) noexcept
{
    if (p == nullptr)
        return nullptr;
    for (; count > 0 && *p != '\0'; --count)
        p = os_csinc(p);
    return const_cast<char *>(p);
}
