// Shared helpers of the string tests.
#pragma once

#include "lwtest.h"

namespace strtest {

// True on a system where the string functions take their multibyte paths.
inline bool multibyte() { return lwtest::system_is_dbcs(); }

} // namespace strtest

// Cases written for one double-byte code page run only under it.
#define LW_REQUIRE_ACP(cp)                                                             \
    do {                                                                               \
        if (lwtest::system_acp() != (cp))                                              \
            GTEST_SKIP() << "needs code page " << (cp);                               \
    } while (0)
