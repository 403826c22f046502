// Wanted language: the registry setting behind os_get_wanted_lang, exposed for tests.
#pragma once

namespace osl::env {

// The language id named by the "WantedLanguage" value of HKLM\SOFTWARE\Orvandel, read now,
// or -1 when the key or value is missing, too long or names no language.
int wanted_lang_setting() noexcept;

// The language id of a registry name ("Kanji", any case), or -1.
int lang_from_setting_name(const char *name) noexcept;

} // namespace osl::env
