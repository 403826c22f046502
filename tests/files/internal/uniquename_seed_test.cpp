#include "os/files/uniquename.h"

#include <gtest/gtest.h>

namespace {

// The counter's first value in a process is its id modulo 998, plus 1: never 0, and back
// to 1 at each multiple of 998.
TEST(UniqueNameSeed, FromTheProcessId)
{
    struct Case {
        uint32_t pid;
        int seed;
    } const cases[] = {
        {0, 1},
        {4, 5},
        {997, 998},             // the largest value
        {998, 1},               // the wrap
        {999, 2},
        {1000, 3},
        {1995, 998},
        {1996, 1},
        {65535, 666},           // 65535 = 65 * 998 + 665
        {4294967295u, 444},     // 2^32 - 1 = 4303574 * 998 + 443: no signed overflow
        {2147483648u, 223},     // 2^31 = 2151787 * 998 + 222
    };
    for (const Case &c : cases)
        EXPECT_EQ(osl::files::unique_counter_seed(c.pid), c.seed) << c.pid;
}

} // namespace
