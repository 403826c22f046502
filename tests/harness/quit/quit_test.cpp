// Harness self-test: a program that ends in the middle of its tests with exit code 0, as
// code under test that calls exit() would, or a crash the runtime turns into a clean exit.
// Only the missing summary shows it; CTest must report it failed (WILL_FAIL).
#include <gtest/gtest.h>

#include <cstdlib>

TEST(HarnessSelfTest, QuitsWithoutSummary)
{
    std::exit(0);
}
