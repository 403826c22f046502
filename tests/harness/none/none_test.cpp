// Harness self-test: a program that runs no test and exits with 0, as one whose filter
// selects nothing or whose cases all skip. "[  PASSED  ] 0 tests." is no pass; CTest must
// report it failed (WILL_FAIL).
#include <gtest/gtest.h>

TEST(HarnessSelfTest, SkipsItself)
{
    GTEST_SKIP() << "planted: nothing runs";
}
