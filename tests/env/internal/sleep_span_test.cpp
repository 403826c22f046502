#include "os/env/cmdline.h"

#include <gtest/gtest.h>

namespace {

// -1 is the system's INFINITE, which callers pass to wait for good; every other negative
// span would also read as a huge wait once unsigned, and is none.
TEST(SleepSpan, InfiniteOnlyForMinusOne)
{
    EXPECT_EQ(osl::env::sleep_span(-1), INFINITE);
    EXPECT_EQ(osl::env::sleep_span(-2), 0u);
    EXPECT_EQ(osl::env::sleep_span(-2147483647 - 1), 0u);
    EXPECT_EQ(osl::env::sleep_span(0), 0u);
    EXPECT_EQ(osl::env::sleep_span(50), 50u);
    EXPECT_EQ(osl::env::sleep_span(2147483647), 2147483647u);
}

} // namespace
