// What the test prefix's system is, so double-byte cases can skip on single-byte systems,
// and the system's own clock to check the layer's against.
#pragma once

#include "os/core/win32.h"

#include <cstdint>

namespace lwtest {

inline bool system_is_dbcs() { return ::GetSystemMetrics(SM_DBCSENABLED) != 0; }
inline unsigned system_acp() { return ::GetACP(); }

// Seconds since 1970 by the system clock.
inline double system_seconds()
{
    FILETIME ft;
    ::GetSystemTimeAsFileTime(&ft);
    const uint64_t t = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return (t - 116444736000000000ULL) / 1e7;
}

} // namespace lwtest

#define LW_REQUIRE_DBCS()                                                              \
    do {                                                                               \
        if (!lwtest::system_is_dbcs())                                                 \
            GTEST_SKIP() << "needs a double-byte system (run under the ja/ko/zh prefix)"; \
    } while (0)
