// Wanted language: the language the layer's messages are shown in, from the installer's
// registry setting, else the operating system's language, unless a caller overrides it.
#include "os/env/host/wantedlang.h"

#include "os/core/handle.h"
#include "os/core/win32.h"
#include "os/env/host/languages.h"
#include "os/env/host/os_host.h"
#include "os/str/os_str.h"

#include <atomic>

namespace osl::env {

namespace {

// -1 until decided; afterwards one of the message languages. Two threads deciding at once
// both store the same answer.
std::atomic<int> g_wanted{-1};

} // namespace

int lang_from_setting_name(const char *name) noexcept
{
    for (const Language &l : kLanguages) {
        // The layer's comparison follows the character state; the last name has always been
        // compared by the system, which does not depend on it.
        const bool equal = l.id == OS_LANG_SPANISH ? ::lstrcmpiA(name, l.setting_name) == 0
                                                   : os_stricmp(name, l.setting_name) == 0;
        if (equal)
            return l.id;
    }
    return -1;
}

int wanted_lang_setting() noexcept
{
    RegKey software;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, software.put()) != ERROR_SUCCESS)
        return -1;
    RegKey product;
    if (::RegOpenKeyExA(software.get(), "Orvandel", 0, KEY_READ, product.put()) != ERROR_SUCCESS)
        return -1;
    char value[128] = "";
    DWORD size = sizeof value;
    // The value is taken as text whatever its registry type.
    if (::RegQueryValueExA(product.get(), "WantedLanguage", nullptr, nullptr,
                           reinterpret_cast<BYTE *>(value), &size) != ERROR_SUCCESS)
        return -1;
    if (size >= sizeof value && value[sizeof value - 1] != '\0')
        return -1;   // fills the buffer without a terminator: longer than any name
    value[size < sizeof value ? size : sizeof value - 1] = '\0';
    return lang_from_setting_name(value);
}

} // namespace osl::env

extern "C" int __cdecl os_get_wanted_lang(const char *) noexcept
{
    int lang = osl::env::g_wanted.load();
    if (lang != -1)
        return lang;
    lang = osl::env::wanted_lang_setting();
    if (lang == -1)
        lang = os_get_os_lang();
    int expected = -1;
    // A concurrent os_set_wanted_lang wins over the setting read here.
    if (!osl::env::g_wanted.compare_exchange_strong(expected, lang))
        return expected;
    return lang;
}

extern "C" int __cdecl os_set_wanted_lang(int lang) noexcept
{
    if (osl::env::find_language(lang) == nullptr)
        return 0;
    osl::env::g_wanted.store(lang);
    return 1;
}
