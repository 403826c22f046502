#include "os/core/os_layer.h"

#include "lwtest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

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
    std::thread([&] { a = draw(5); }).join();
    std::thread([&] { b = draw(5); }).join();
    EXPECT_EQ(a, b);
    EXPECT_EQ(a[0], 41);   // (1 * 214013 + 2531011) >> 16 & 0x7FFF
    std::vector<int> seeded;
    std::thread([&] { os_srand(1); seeded = draw(5); }).join();
    EXPECT_EQ(seeded, a);
    for (int v : draw(100)) {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 32767);
    }
}

TEST(TimeWrappers, EpochInUtc)
{
    const __time32_t t32 = 86400 + 3661;   // 1970-01-02 01:01:01 UTC
    const struct tm *tm = os_gmtime32(&t32);
    ASSERT_NE(tm, nullptr);
    EXPECT_EQ(tm->tm_year, 70);
    EXPECT_EQ(tm->tm_mday, 2);
    EXPECT_EQ(tm->tm_hour, 1);
    EXPECT_STREQ(os_asctime(tm), "Fri Jan 02 01:01:01 1970\n");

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
    EXPECT_EQ(std::strlen(text), 25u);
    EXPECT_EQ(text[24], '\n');
    const __time32_t t32 = 1000000000;
    EXPECT_STREQ(os_ctime32(&t32), text);
    ASSERT_NE(os_localtime32(&t32), nullptr);
    ASSERT_NE(os_localtime64(&t), nullptr);
}

TEST(TimeWrappers, UnrepresentableTimeIsNull)
{
    const __time64_t negative = -1000000;
    EXPECT_EQ(os_ctime64(&negative), nullptr);
    EXPECT_EQ(os_gmtime64(&negative), nullptr);
}

TEST(SmallWrappers, IntegersToText)
{
    char buf[40];
    EXPECT_STREQ(os_itoa(-255, buf, 10), "-255");
    EXPECT_STREQ(os_itoa(255, buf, 16), "ff");
    EXPECT_STREQ(os_itoa(-1, buf, 2), std::string(32, '1').c_str());
    EXPECT_STREQ(os_itoa(35, buf, 36), "z");
    EXPECT_STREQ(os_itoa(5, buf, 1), "");
    EXPECT_STREQ(os_itoa(5, buf, 37), "");
    EXPECT_EQ(os_itoa(5, nullptr, 10), nullptr);
    EXPECT_STREQ(os_ltoa(-2147483647L - 1, buf), "-2147483648");
    EXPECT_STREQ(os_ltoa(2147483647L, buf), "2147483647");
    EXPECT_EQ(os_ltoa(1, nullptr), nullptr);
}

// Timed by the performance counter: GetTickCount moves in ticks and can show 38 ms for a
// sleep of 50. The sleep itself may end up to a tick early on Windows.
TEST(SmallWrappers, Sleep)
{
    const double start = lwtest::counter_ms();
    EXPECT_EQ(os_sleep(50), OS_RC_SUCCESS);
    EXPECT_GE(lwtest::counter_ms() - start, 50 - lwtest::timer_tick_ms());
    EXPECT_EQ(os_sleep(0), OS_RC_SUCCESS);
    EXPECT_EQ(os_sleep(-5), OS_RC_SUCCESS);   // no wait at all (-1 alone is INFINITE)
}

} // namespace
