// What the test prefix's system is, so double-byte cases can skip on single-byte systems or
// outside their code page, the system's own clock to check the layer's against, and the
// account the tests run under.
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
