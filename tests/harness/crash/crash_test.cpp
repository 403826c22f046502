// Harness self-test: a program that fails an assertion and then dies of a page fault, as
// a fault in the code under test can make it. CTest must report it failed (WILL_FAIL).
#include <gtest/gtest.h>

TEST(HarnessSelfTest, CrashesAfterAFailure)
{
    EXPECT_EQ(1, 2) << "planted failure";
    volatile int *volatile nowhere = nullptr;   // opaque to the optimiser: a real fault
    *nowhere = 1;
}

TEST(HarnessSelfTest, NeverReached)
{
    SUCCEED();
}
