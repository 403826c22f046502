// Separator searches over paths that may hold double-byte characters: forward walks by
// characters, so a trail byte equal to '\' or '/' is never taken for a separator.
#pragma once

#include "os/str/mbcs.h"

namespace osl::dirs {

// The last character sep (a separator or a dot) in s, or null: os_strrchr's search, so a
// path function and os_reverse_find read a lead byte before a byte that cannot be its trail
// byte alike, as one character with it (see mbs_len), as the system does.
inline const char *last_of(const char *s, char sep) noexcept
{
    return osl::str::find_last_char(s, static_cast<unsigned char>(sep));
}

inline char *last_of(char *s, char sep) noexcept
{
    return const_cast<char *>(last_of(static_cast<const char *>(s), sep));
}

// True when the last character of s is sep (never when it is a trail byte equal to it).
inline bool ends_with(const char *s, char sep) noexcept
{
    const char *last = last_of(s, sep);
    return last != nullptr && last[1] == '\0';
}

} // namespace osl::dirs
