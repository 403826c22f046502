/*
 * Checks three small runtime services: freeing a heap command-line vector with null entries or
 * null pointers at any level, a random generator whose state is kept per thread, and wrappers that
 * turn 32- and 64-bit times into broken-down dates or text. Every test stands alone; the random
 * test uses fresh threads so that no earlier draw has moved their state.
 */
#include "os/core/os_layer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Each argument gets its own malloc block, so the free calls below release heap strings only.
char *heap_text(const char *s)
{
    char *p = static_cast<char *>(std::malloc(std::strlen(s) + 1));
    std::strcpy(p, s);
    return p;
}

TEST(FreeCmdline, FreesEntriesAroundANullOne)
{
    // calloc leaves argv[1] null, so with argc 3 the free call must step over a null entry and
    // still free argv[2].
    char **argv = static_cast<char **>(std::calloc(1000, sizeof(char *)));
    argv[0] = heap_text("prog");
    argv[2] = heap_text("third");
    int argc = 3;
    // The count and the vector are passed by address, so both are zeroed in the caller.
    os_free_cmdline_argc_argv(&argc, &argv);
    EXPECT_EQ(argc, 0);
    EXPECT_EQ(argv, nullptr);
}

TEST(FreeCmdline, AcceptsNullsAtEveryLevel)
{
    // Null count and null vector together, then a live count with a null vector; the count is
    // still reset to 0.
    os_free_cmdline_argc_argv(nullptr, nullptr);
    int argc = 2;
    os_free_cmdline_argc_argv(&argc, nullptr);
    EXPECT_EQ(argc, 0);
    char **argv = nullptr;
    argc = 2;
    os_free_cmdline_argc_argv(&argc, &argv);
    EXPECT_EQ(argc, 0);
    // Count by value with a null vector address.
    os_free_cmdline_argv(5, nullptr);
}

TEST(FreeCmdline, ByValueCountFreesTheVector)
{
    char **argv = static_cast<char **>(std::calloc(1000, sizeof(char *)));
    argv[0] = heap_text("a");
    argv[1] = heap_text("b");
    // Here the count is by value, so only the vector pointer comes back cleared.
    os_free_cmdline_argv(2, &argv);
    EXPECT_EQ(argv, nullptr);
}

std::vector<int> draw(int n)
{
    std::vector<int> v;
    for (int i = 0; i < n; ++i)
        v.push_back(os_rand());
    return v;
}

// Each thread has its own sequence; a thread that never seeds starts from state 1.
TEST(Rand, SequencesArePerThread)
{
    std::vector<int> a, b;
    // Each thread is joined before the next starts, so equal results show the two threads did not
    // share a state.
    std::thread([&] { a = draw(5); }).join();
    std::thread([&] { b = draw(5); }).join();
    EXPECT_EQ(a, b);
    EXPECT_EQ(a[0], 41);   // (1 * 214013 + 2531011) >> 16 & 0x7FFF
    std::vector<int> seeded;
    // Seeding with 1 reproduces the unseeded sequence.
    std::thread([&] { os_srand(1); seeded = draw(5); }).join();
    EXPECT_EQ(seeded, a);
    // Drawn on the main thread; the 0x7FFF mask keeps every value within 0..32767.
    for (int v : draw(100)) {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 32767);
    }
}

TEST(TimeWrappers, EpochInUtc)
{
    // 86400 is one day and 3661 is 1 h 1 min 1 s.
    const __time32_t t32 = 86400 + 3661;   // 1970-01-02 01:01:01 UTC
    const struct tm *tm = os_gmtime32(&t32);
    ASSERT_NE(tm, nullptr);
    EXPECT_EQ(tm->tm_year, 70);
    EXPECT_EQ(tm->tm_mday, 2);
    EXPECT_EQ(tm->tm_hour, 1);
    EXPECT_STREQ(os_asctime(tm), "Fri Jan 02 01:01:01 1970\n");

    // 4102444800 exceeds 2147483647, the largest signed 32-bit value; tm_year 200 is 1900 + 200.
    const __time64_t t64 = 4102444800LL;   // 2100-01-01, beyond 32 bits
    tm = os_gmtime64(&t64);
    ASSERT_NE(tm, nullptr);
    EXPECT_EQ(tm->tm_year, 200);
}

TEST(TimeWrappers, LocalTextEndsInALineFeed)
{
    const __time64_t t = 1000000000;
    const char *text = os_ctime64(&t);
    ASSERT_NE(text, nullptr);
    // The text is 24 characters plus the line feed, 25 in all.
    EXPECT_EQ(std::strlen(text), 25u);
    EXPECT_EQ(text[24], '\n');
    const __time32_t t32 = 1000000000;
    // The same instant given as a 32-bit time must produce the same text.
    EXPECT_STREQ(os_ctime32(&t32), text);
    ASSERT_NE(os_localtime32(&t32), nullptr);
    ASSERT_NE(os_localtime64(&t), nullptr);
}

TEST(TimeWrappers, UnrepresentableTimeIsNull)
{
    const __time64_t negative = -1000000;
    // A time before 1970 gives null instead of a text or a date.
    EXPECT_EQ(os_ctime64(&negative), nullptr);
    EXPECT_EQ(os_gmtime64(&negative), nullptr);
}

} // namespace
