// Operating-system language: the system default language as one of the layer's ids.
#include "os/env/sys/oslang.h"

#include "os/core/win32.h"
#include "os/env/sys/os_sys.h"

namespace osl::env {

namespace {

struct LangMap {
    uint16_t langid;
    int lang;
};

// Only these exact identifiers count: other countries of the same primary language
// (Italian of Switzerland, Portuguese of Portugal, ...) have no messages of their own.
constexpr LangMap kLangMap[] = {
    {0x0404, OS_LANG_TRAD_CHINESE},    // Chinese (Taiwan)
    {0x0C04, OS_LANG_TRAD_CHINESE},    // Chinese (Hong Kong)
    {0x0804, OS_LANG_SIMP_CHINESE},    // Chinese (PRC)
    {0x1004, OS_LANG_SIMP_CHINESE},    // Chinese (Singapore)
    {0x0407, OS_LANG_GERMAN},          // German (Germany)
    {0x0807, OS_LANG_GERMAN},          // German (Switzerland)
    {0x0C07, OS_LANG_GERMAN},          // German (Austria)
    {0x040C, OS_LANG_FRENCH},          // French (France)
    {0x080C, OS_LANG_FRENCH},          // French (Belgium)
    {0x0C0C, OS_LANG_FRENCH},          // French (Canada)
    {0x100C, OS_LANG_FRENCH},          // French (Switzerland)
    {0x0410, OS_LANG_ITALIAN},         // Italian (Italy)
    {0x0411, OS_LANG_JAPANESE},        // Japanese
    {0x0412, OS_LANG_KOREAN},          // Korean
    {0x0416, OS_LANG_BRAZ_PORTUGUESE}, // Portuguese (Brazil)
    {0x040A, OS_LANG_SPANISH},         // Spanish (traditional sort)
    {0x080A, OS_LANG_SPANISH},         // Spanish (Mexico)
    {0x0C0A, OS_LANG_SPANISH},         // Spanish (modern sort)
    {0x2C0A, OS_LANG_SPANISH},         // Spanish (Argentina)
};

} // namespace

int lang_from_langid(uint16_t langid) noexcept
{
    for (const LangMap &m : kLangMap)
        if (m.langid == langid)
            return m.lang;
    return OS_LANG_ENGLISH;
}

} // namespace osl::env

extern "C" int __cdecl os_get_os_lang(void) noexcept
{
    return osl::env::lang_from_langid(::GetSystemDefaultLangID());
}
