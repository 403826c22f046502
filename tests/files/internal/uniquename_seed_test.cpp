#include "os/files/uniquename.h"

#include <gtest/gtest.h>

namespace {

// The counter starts at the process id modulo 998, plus 1, so it is never 0 once seeded.
TEST(UniqueNameSeed, FromTheProcessId)
{
    struct Case {
        uint32_t pid;
        int seed;
    } const cases[] = {{0, 1}, {4, 5}, {997, 998}, {998, 1}, {1000, 3}, {0xFFFFFFFFu, 0xFFFFFFFFu % 998 + 1}};
    for (const Case &c : cases)
        EXPECT_EQ(osl::files::unique_counter_seed(c.pid), c.seed) << c.pid;
}

} // namespace
