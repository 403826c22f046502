// Bounded formatting: the layer's one way to print into a fixed buffer.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>

namespace osl {

// Prints into out (size bytes), always terminated when size > 0. True only when the whole
// text fit: a cut path or name could name something else, so callers refuse it.
inline bool vformat_to(char *out, std::size_t size, const char *fmt, va_list ap) noexcept
{
    if (size == 0)
        return false;
    const int n = std::vsnprintf(out, size, fmt, ap);
    return n >= 0 && static_cast<std::size_t>(n) < size;
}

__attribute__((format(printf, 3, 4))) inline bool format_to(char *out, std::size_t size,
                                                            const char *fmt, ...) noexcept
{
    va_list ap;
    va_start(ap, fmt);
    const bool whole = vformat_to(out, size, fmt, ap);
    va_end(ap);
    return whole;
}

// The same into an array, whose size the compiler knows.
template <std::size_t N>
__attribute__((format(printf, 2, 3))) bool format_to(char (&out)[N], const char *fmt, ...) noexcept
{
    va_list ap;
    va_start(ap, fmt);
    const bool whole = vformat_to(out, N, fmt, ap);
    va_end(ap);
    return whole;
}

} // namespace osl
