#include "os/core/os_layer.h"
#include "os/core/win32.h"
#include "lwtest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

// Outside a virtual machine the backdoor instruction faults; detection must swallow that and
// answer absent, so the clock falls back to the system's.
TEST(TimeOfDay, NoVmwareBackdoorOutsideVirtualMachine)
{
    EXPECT_EQ(os_vmw_is_supported(), 0);
    EXPECT_EQ(os_vmw_is_supported(), 0);
}

// Each reading lies between two readings of the system clock taken around it, give or take
// the 0.2 s by which the layer's clock may differ from the system's: however long the
// thread waited in between, the bracket holds.
TEST(TimeOfDay, AgreesWithSystemClock)
{
    constexpr double kAgreement = 0.2;
    os_timeval tv{-1, -1};
    const double before = lwtest::system_seconds();
    EXPECT_EQ(os_gettimeofday(&tv, nullptr), 0);
    const double after = lwtest::system_seconds();
    EXPECT_GE(tv.tv_sec + tv.tv_usec / 1e6, before - kAgreement);
    EXPECT_LE(tv.tv_sec + tv.tv_usec / 1e6, after + kAgreement);
    EXPECT_GE(tv.tv_usec, 0);
    EXPECT_LE(tv.tv_usec, 999999);

    const double before2 = lwtest::system_seconds();
    const double now = os_double_gettimeofday();
    const double after2 = lwtest::system_seconds();
    EXPECT_GE(now, before2 - kAgreement);
    EXPECT_LE(now, after2 + kAgreement);
    EXPECT_EQ(os_gettimeofday(nullptr, nullptr), 0);
}

TEST(TimeOfDay, NeverRunsBackwardsAndResolvesBelowAMillisecond)
{
    int backwards_at = 0;
    const double smallest_step = lwtest::smallest_clock_step(20000, &backwards_at);
    ASSERT_EQ(backwards_at, -1) << "the clock went back at that call";
    EXPECT_LT(smallest_step, 0.001);
}

TEST(TimeOfDay, MicrosecondsStayInRange)
{
    for (int i = 0; i < 2000; ++i) {
        os_timeval tv{0, -1};
        os_gettimeofday(&tv, nullptr);
        ASSERT_GE(tv.tv_usec, 0);
        ASSERT_LE(tv.tv_usec, 999999);
    }
}

// Uninitialised, the layer reads the system clock, which on Windows moves in ticks, so
// either reading may lag by up to a tick. Across a sleep of 50 ms (at least 50 less a tick
// by the performance counter) the count moves by at least 50 less two ticks, and by no more
// than the counter moved around both readings plus a tick.
TEST(TimeOfDay, MillisecondsFollowTheClock)
{
    const double tick = lwtest::timer_tick_ms();
    const double start = lwtest::counter_ms();
    const int a = os_millisec_from_start_of_run();
    ::Sleep(50);
    const int b = os_millisec_from_start_of_run();
    const double elapsed = lwtest::counter_ms() - start;
    // Cut to 32 bits, the count may wrap between the two readings.
    const uint32_t moved = static_cast<uint32_t>(b) - static_cast<uint32_t>(a);
    EXPECT_GE(moved, 50 - 2 * tick - 1);    // 1: each reading is rounded
    EXPECT_LE(moved, elapsed + tick + 1);
}

// TZ is process state: each case sets it, and the fixture puts the caller's value back.
class TimeZone : public testing::Test {
protected:
    void SetUp() override
    {
        const char *tz = std::getenv("TZ");
        had_tz_ = tz != nullptr;
        if (had_tz_)
            saved_ = tz;
    }
    void TearDown() override
    {
        const std::string restore = "TZ=" + (had_tz_ ? saved_ : std::string());
        _putenv(restore.c_str());
        _tzset();
    }
    static std::string tz() { const char *v = std::getenv("TZ"); return v ? v : "(unset)"; }

private:
    bool had_tz_ = false;
    std::string saved_;
};

TEST_F(TimeZone, FixedOffsetsBecomeGmtTexts)
{
    struct Case {
        const char *tz;
        const char *expected;
    };
    static const Case kCases[] = {
        {"TZ=EST5", "GMT+05:00:00"},
        {"TZ=UTC0", "GMT+00:00:00"},
        {"TZ=JST-9", "GMT-09:00:00"},
        {"TZ=IST-5:30", "GMT-05:30:00"},
        {"TZ=NST3:30", "GMT+03:30:00"},
        {"TZ=XYZ+10:05:07", "GMT+10:05:07"},
        {"TZ=GMT+05:00:00", "GMT+05:00:00"},    // its own output is a fixed point
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.tz);
        _putenv(c.tz);
        os_set_time_zoon_accordingly();
        EXPECT_EQ(tz(), c.expected);
        EXPECT_EQ(_timezone, std::strtol(c.expected + 3, nullptr, 10) * 3600 +
                                 (c.expected[3] == '-' ? -1 : 1) *
                                     (std::atoi(c.expected + 7) * 60 + std::atoi(c.expected + 10)));
        EXPECT_EQ(_daylight, 0) << "a fixed offset has no daylight-saving rule";
    }
}

// A rule with daylight saving is frozen to the offset in force now: standard time in winter,
// standard time plus the system's daylight bias in summer.
TEST_F(TimeZone, DaylightRuleFrozenToCurrentOffset)
{
    _putenv("TZ=EST5EDT");
    _tzset();
    const time_t now = std::time(nullptr);
    const bool summer = std::localtime(&now)->tm_isdst > 0;
    TIME_ZONE_INFORMATION tzi;
    ::GetTimeZoneInformation(&tzi);
    const long offset = 5 * 3600 + (summer ? tzi.DaylightBias * 60 : 0);
    char expected[32];
    std::snprintf(expected, sizeof expected, "GMT%c%02ld:%02ld:00", offset < 0 ? '-' : '+',
                  std::labs(offset) / 3600, std::labs(offset) % 3600 / 60);

    os_set_time_zoon_accordingly();
    EXPECT_EQ(tz(), expected) << (summer ? "summer" : "winter");
}

TEST_F(TimeZone, UnsetStaysUnset)
{
    _putenv("TZ=");
    _tzset();
    const long before = _timezone;
    os_set_time_zoon_accordingly();
    EXPECT_EQ(std::getenv("TZ"), nullptr);
    EXPECT_EQ(_timezone, before);
}
