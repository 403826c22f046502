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

TEST(TimeOfDay, AgreesWithSystemClock)
{
    os_timeval tv{-1, -1};
    EXPECT_EQ(os_gettimeofday(&tv, nullptr), 0);
    EXPECT_NEAR(tv.tv_sec + tv.tv_usec / 1e6, lwtest::system_seconds(), 0.5);
    EXPECT_GE(tv.tv_usec, 0);
    EXPECT_LE(tv.tv_usec, 999999);
    EXPECT_NEAR(os_double_gettimeofday(), lwtest::system_seconds(), 0.5);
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

TEST(TimeOfDay, MillisecondsFollowTheClock)
{
    const int a = os_millisec_from_start_of_run();
    ::Sleep(50);
    const int b = os_millisec_from_start_of_run();
    EXPECT_GE(b - a, 40);
    EXPECT_LT(b - a, 1000);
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
