// Harness self-test: a program with one failed assertion among passing tests. CTest must
// report it failed (WILL_FAIL), even though GoogleTest's summary counts the passed ones.
#include <gtest/gtest.h>

TEST(HarnessSelfTest, Passes)
{
    SUCCEED();
}

TEST(HarnessSelfTest, FailsAnAssertion)
{
    EXPECT_EQ(1, 2) << "planted failure";
}
