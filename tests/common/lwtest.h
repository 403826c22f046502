// What the test prefix's system is, so double-byte cases can skip on single-byte systems or
// outside their code page, the system's own clocks to check the layer's against and to time
// with, and the account the tests run under.
#pragma once

#include "os/core/os_layer.h"
#include "os/core/win32.h"

#include <cstdint>
#include <string>

namespace lwtest {

inline bool system_is_dbcs() { return ::GetSystemMetrics(SM_DBCSENABLED) != 0; }
inline unsigned system_acp() { return ::GetACP(); }

// The user name of the account the test runs under ("" when it cannot be read).
inline std::string current_user()
{
    char user[256];
    DWORD size = sizeof user;
    return ::GetUserNameA(user, &size) ? std::string(user) : std::string();
}

// Milliseconds by the performance counter, the clock to measure a duration with: its steps
// are far below a millisecond on Windows and Wine alike, and it never goes back.
inline double counter_ms()
{
    LARGE_INTEGER frequency;
    LARGE_INTEGER now;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// The system timer's tick in milliseconds (15.625 unless changed). Windows ends a sleep on a
// tick, so by the performance counter Sleep(n) may take up to one tick less than n ms; Wine
// sleeps until its system clock has moved n ms on. The system clock itself
// (GetSystemTimeAsFileTime) moves in ticks on Windows.
inline double timer_tick_ms()
{
    DWORD adjustment = 0;
    DWORD increment = 0;    // 100 ns units
    BOOL disabled = FALSE;
    if (::GetSystemTimeAdjustment(&adjustment, &increment, &disabled) && increment != 0)
        return increment / 10000.0;
    return 15.625;
}

// Seconds since 1970 by the system clock.
inline double system_seconds()
{
    FILETIME ft;
    ::GetSystemTimeAsFileTime(&ft);
    const uint64_t t = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return (t - 116444736000000000ULL) / 1e7;
}

// Reads os_double_gettimeofday calls times: the smallest forward step seen, and in
// *backwards_at the first call that went back in time (-1 when none did).
inline double smallest_clock_step(int calls, int *backwards_at)
{
    *backwards_at = -1;
    double prev = os_double_gettimeofday();
    double smallest = 1.0;
    for (int i = 0; i < calls; ++i) {
        const double now = os_double_gettimeofday();
        if (now < prev) {
            *backwards_at = i;
            break;
        }
        if (now > prev && now - prev < smallest)
            smallest = now - prev;
        prev = now;
    }
    return smallest;
}

// A double-byte character of the system's code page whose trail byte is 0x5C ('\\'):
// 932, 936 and 950 each have one; "" on other code pages.
inline const char *trail_5c_char()
{
    switch (::GetACP()) {
    case 932: return "\x95\x5C";  // U+8868
    case 936: return "\x81\x5C";  // U+4E57
    case 950: return "\xA4\x5C";  // U+4E48
    default: return "";
    }
}

} // namespace lwtest

#define LW_REQUIRE_DBCS()                                                              \
    do {                                                                               \
        if (!lwtest::system_is_dbcs())                                                 \
            GTEST_SKIP() << "needs a double-byte system (run under the ja/ko/zh prefix)"; \
    } while (0)

// Cases written for one double-byte code page run only under it.
#define LW_REQUIRE_ACP(cp)                                                             \
    do {                                                                               \
        if (lwtest::system_acp() != (cp))                                              \
            GTEST_SKIP() << "needs code page " << (cp);                               \
    } while (0)
