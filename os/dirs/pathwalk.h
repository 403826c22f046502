// Separator searches over paths that may hold double-byte characters: forward walks by
// characters, so a trail byte equal to '\' or '/' is never taken for a separator.
#pragma once

#include "os/str/mbcs.h"

namespace osl::dirs {

// The last character sep in s, or null. Walks forward and remembers: a byte cannot be
// classified without what precedes it.
inline const char *last_of(const char *s, char sep) noexcept
{
    const char *found = nullptr;
    for (const char *p = s; *p != '\0'; p += osl::str::char_len(p))
        if (*p == sep)
            found = p;
    return found;
}

inline char *last_of(char *s, char sep) noexcept
{
    return const_cast<char *>(last_of(static_cast<const char *>(s), sep));
}

// True when the last character of s is sep (never when it is a trail byte equal to it).
inline bool ends_with(const char *s, char sep) noexcept
{
    const char *last = nullptr;
    for (const char *p = s; *p != '\0'; p += osl::str::char_len(p))
        last = p;
    return last != nullptr && last[0] == sep && last[1] == '\0';
}

} // namespace osl::dirs
