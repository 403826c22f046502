// The layer's message languages, listed once: each language id with its name in the
// installer's "WantedLanguage" setting and the suffix of its catalog files.
#pragma once

#include "os/env/sys/os_sys.h"

namespace osl::env {

struct Language {
    int id;                      // OS_LANG_ id
    const char *setting_name;    // "WantedLanguage" value
    const char *catalog_suffix;  // appended to a catalog name without an extension
};

// In the order the setting names are compared.
inline constexpr Language kLanguages[] = {
    {OS_LANG_ENGLISH, "English", ".eng"},
    {OS_LANG_JAPANESE, "Kanji", ".jpn"},
    {OS_LANG_KOREAN, "Korean", ".kor"},
    {OS_LANG_TRAD_CHINESE, "Trad_Chinese", ".trad_chin"},
    {OS_LANG_SIMP_CHINESE, "Simp_Chinese", ".simp_chin"},
    {OS_LANG_FRENCH, "French", ".fre"},
    {OS_LANG_GERMAN, "German", ".ger"},
    {OS_LANG_ITALIAN, "Italian", ".ita"},
    {OS_LANG_BRAZ_PORTUGUESE, "Braz_Portuguese", ".braz_port"},
    {OS_LANG_SPANISH, "Spanish", ".spa"},
};

// The entry of a message language; null for any other id, the request codes included.
inline const Language *find_language(int id) noexcept
{
    for (const Language &l : kLanguages)
        if (l.id == id)
            return &l;
    return nullptr;
}

} // namespace osl::env
