// What the test prefix's system is, so double-byte cases can skip on single-byte systems.
#pragma once

#include "os/core/win32.h"

namespace lwtest {

inline bool system_is_dbcs() { return ::GetSystemMetrics(SM_DBCSENABLED) != 0; }
inline unsigned system_acp() { return ::GetACP(); }

} // namespace lwtest

#define LW_REQUIRE_DBCS()                                                              \
    do {                                                                               \
        if (!lwtest::system_is_dbcs())                                                 \
            GTEST_SKIP() << "needs a double-byte system (run under the ja/ko/zh prefix)"; \
    } while (0)
