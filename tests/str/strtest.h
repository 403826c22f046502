// Shared helpers of the string tests.
#pragma once

#include "lwtest.h"

#include "os/core/win32.h"

namespace strtest {

// True on a system where the string functions take their multibyte paths.
inline bool multibyte() { return lwtest::system_is_dbcs(); }

} // namespace strtest

#include <string>

namespace strtest {

// The text of w in the system ANSI code page ("" when it cannot be written there), so
// that one case serves every double-byte code page.
inline std::string acp(const wchar_t *w)
{
    char buf[64];
    BOOL lossy = FALSE;
    const int n = ::WideCharToMultiByte(CP_ACP, 0, w, -1, buf, sizeof buf, nullptr, &lossy);
    return (n <= 0 || lossy) ? std::string() : std::string(buf, static_cast<size_t>(n - 1));
}

// A double-byte character whose trail byte is a printable ASCII byte, per code page: the
// case that breaks byte-wise searches.
struct AsciiTrail {
    unsigned cp;
    const char *dbc;
    char trail;
};

inline const AsciiTrail *ascii_trail()
{
    static const AsciiTrail kTexts[] = {
        {932, "\x95\x5C", '\\'},    // a kanji whose trail byte is a backslash
        {936, "\x81\x5C", '\\'},
        {949, "\xB0\x41", 'A'},     // 949 has no trail '\\'; 'A' is one
        {950, "\xA5\x5C", '\\'},
    };
    for (const AsciiTrail &t : kTexts)
        if (t.cp == lwtest::system_acp())
            return &t;
    return nullptr;
}

} // namespace strtest
