/*
 * Checks the fine time of day by replacing its three sources (backdoor access, performance counter
 * and system file time) with fakes driven by the global g_machine, and by setting the shared
 * TimeState directly. The Clock fixture saves the real sources and state, installs the fakes and a
 * 1 MHz counter, and puts both back afterwards. Tests that read the real sources rely on that
 * restore. The tests cover trusting and dropping the counter, the floor at the last fine time,
 * clock failure, time before start-up, the registry switch, the backdoor request records, the host
 * as clock, and the attributes file.
 */
#include "lwtemp.h"

#include "os/core/handle.h"
#include "os/core/os_layer.h"
#include "os/core/win32.h"
#include "os/env/timeofday.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using osl::env::BackdoorRegs;
using osl::env::kBackdoorMagic;
using osl::env::kBackdoorPort;

namespace {

// The system's file time, in 100 ns units, of the start of 1970, used to turn seconds since 1970
// into a file time.
constexpr uint64_t kEpoch1970 = 116444736000000000ULL;
constexpr double kBase = 1700000000.0;      // the fixture's start-up time

// The fakes the sources point at while a test runs.
struct Machine {
    // Each record is stored as it was sent, before any answer changes it.
    std::vector<BackdoorRegs> requests;     // every backdoor record as loaded
    // Chooses the reply. When null, the access is treated as a fault and the record comes back
    // unchanged.
    BackdoorRegs (*answer)(const BackdoorRegs &in) = nullptr;  // null: the access faults
    bool counter_ok = true;
    int64_t counter = 0;
    // Counted so tests can show that an abandoned or switched-off counter is never read.
    int counter_reads = 0;
    double clock = kBase;                   // seconds since 1970; 0: the clock fails
};
Machine g_machine;

// Returns false without touching regs when there is no answer, as a faulting access would.
bool fake_backdoor(BackdoorRegs &regs)
{
    g_machine.requests.push_back(regs);
    if (g_machine.answer == nullptr)
        return false;
    regs = g_machine.answer(regs);
    return true;
}

bool fake_counter(int64_t &count)
{
    ++g_machine.counter_reads;
    count = g_machine.counter;
    return g_machine.counter_ok;
}

// Returns 0 for a failing clock. Otherwise it rounds seconds to 100 ns units: 1700000000.5 s gives
// kEpoch1970 + 17000000005000000.
uint64_t fake_filetime()
{
    if (g_machine.clock == 0.0)
        return 0;
    return kEpoch1970 + static_cast<uint64_t>(g_machine.clock * 1e7 + 0.5);
}

// A counter of 1 MHz started at kBase; no VMware, the registry switch already consulted.
class Clock : public testing::Test {
protected:
    void SetUp() override
    {
        saved_sources_ = osl::env::time_sources();
        saved_state_ = osl::env::time_state();
        g_machine = Machine{};
        osl::env::time_sources() = {fake_backdoor, fake_counter, fake_filetime};
        // The state is filled by position, so the order of values must follow the order of
        // TimeState's fields.
        osl::env::time_state() = {kBase, 1e6, 0, 0.0, 1, 0, 0, 0, 0};
    }
    void TearDown() override
    {
        osl::env::time_sources() = saved_sources_;
        osl::env::time_state() = saved_state_;
    }
    // Puts the counter `fine` seconds and the system clock `coarse` seconds past kBase.
    static void at(double fine, double coarse)
    {
        // Ticks of the 1 MHz counter; for example, fine 0.5 gives 500000 ticks.
        g_machine.counter = static_cast<int64_t>(fine * 1e6);
        g_machine.clock = kBase + coarse;
    }

private:
    osl::env::TimeSources saved_sources_{};
    osl::env::TimeState saved_state_{};
};

} // namespace

TEST_F(Clock, TrustedCounterGivesFineTime)
{
    // The clock lags the counter by 0.05 s, within the limit, so the fine time is returned.
    at(0.5, 0.45);
    EXPECT_DOUBLE_EQ(os_double_gettimeofday(), kBase + 0.5);
    at(0.500001, 0.6);
    EXPECT_DOUBLE_EQ(os_double_gettimeofday(), kBase + 0.500001);
    EXPECT_EQ(osl::env::time_state().frequency, 1e6);
}

// A coarse clock 1 s ahead of the counter: the coarse time wins, the counter is dropped for
// good, and later results never fall below the last fine time returned.
TEST_F(Clock, DriftAbandonsCounterForGood)
{
    at(0.5, 0.5);
    ASSERT_DOUBLE_EQ(os_double_gettimeofday(), kBase + 0.5);
    // The clock is now 1 s ahead of the counter's 0.6, so the result is the clock's 1.6 and the
    // frequency drops to 0.
    at(0.6, 1.6);
    EXPECT_DOUBLE_EQ(os_double_gettimeofday(), kBase + 1.6);
    EXPECT_EQ(osl::env::time_state().frequency, 0.0);

    // Reads after abandonment are compared against this count.
    const int reads = g_machine.counter_reads;
    at(0.7, 0.7);                           // counter and clock agree again: too late
    EXPECT_DOUBLE_EQ(os_double_gettimeofday(), kBase + 0.7);
    at(0.8, 0.3);                           // the clock steps back below the last fine time
    // The clock now says 0.3, but the result does not fall below the 0.5 already returned by the
    // counter.
    EXPECT_DOUBLE_EQ(os_double_gettimeofday(), kBase + 0.5);
    EXPECT_EQ(g_machine.counter_reads, reads) << "an abandoned counter is not read";
}

TEST_F(Clock, DriftLimitIsTwoTenthsOfASecond)
{
    struct Case {
        const char *name;
        double coarse;
        bool kept;
    };
    // A gap of 0.15 s either way keeps the counter and 0.25 s drops it, so the limit lies between
    // them.
    static const Case kCases[] = {
        {"behind0.15", 0.35, true}, {"ahead0.15", 0.65, true},
        {"behind0.25", 0.25, false}, {"ahead0.25", 0.75, false},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        // Frequency and last fine time are reset for each case, so an earlier case's abandonment
        // or floor does not carry over.
        osl::env::time_state().frequency = 1e6;
        osl::env::time_state().last_fine = 0.0;
        at(0.5, c.coarse);
        EXPECT_DOUBLE_EQ(os_double_gettimeofday(), kBase + (c.kept ? 0.5 : c.coarse));
        EXPECT_EQ(osl::env::time_state().frequency != 0.0, c.kept);
    }
}

TEST_F(Clock, FailingCounterIsAbandoned)
{
    at(0.5, 0.5);
    ASSERT_DOUBLE_EQ(os_double_gettimeofday(), kBase + 0.5);
    g_machine.counter_ok = false;
    // The failing counter is dropped. The clock's 0.4 is below the last fine time, so 0.5 is
    // returned.
    at(0.6, 0.4);
    EXPECT_DOUBLE_EQ(os_double_gettimeofday(), kBase + 0.5);
    EXPECT_EQ(osl::env::time_state().frequency, 0.0);
    g_machine.counter_ok = true;
    // The counter works again but stays abandoned, so the clock's 0.9 is returned rather than the
    // counter's 0.7.
    at(0.7, 0.9);
    EXPECT_DOUBLE_EQ(os_double_gettimeofday(), kBase + 0.9);
}

TEST_F(Clock, FailingSystemClock)
{
    g_machine.clock = 0.0;
    // A zero file time makes the coarse clock report -1.
    EXPECT_EQ(osl::env::coarse_clock(), -1.0);
    osl::env::time_state().frequency = 0.0;
    EXPECT_EQ(os_double_gettimeofday(), -1.0) << "nothing better was ever returned";
    os_timeval tv{7, 7};
    // The call still returns 0, but with both fields zeroed.
    EXPECT_EQ(os_gettimeofday(&tv, nullptr), 0);
    EXPECT_EQ(tv.tv_sec, 0);
    EXPECT_EQ(tv.tv_usec, 0);
}

// Start-up not run: no counter, no base time; the clock is the system's and the run's
// milliseconds count from 1970, cut to 32 bits.
TEST_F(Clock, BeforeStartUp)
{
    // Zero base time and zero frequency, the state before start-up.
    osl::env::time_state() = {0.0, 0.0, 0, 0.0, 1, 0, 0, 0, 0};
    at(0.0, 0.25);
    EXPECT_DOUBLE_EQ(os_double_gettimeofday(), kBase + 0.25);
    // 1700000000 s and 250 ms give 1700000000250 ms, which is cut to its low 32 bits and read as
    // signed.
    const uint64_t ms = static_cast<uint64_t>(kBase) * 1000 + 250;
    EXPECT_EQ(os_millisec_from_start_of_run(), static_cast<int32_t>(static_cast<uint32_t>(ms)));
    EXPECT_EQ(g_machine.counter_reads, 0);
}

TEST_F(Clock, MillisecondsSinceStartUpRoundToNearest)
{
    // 1.2344 s gives 1234 ms and 1.2346 s gives 1235 ms, so the milliseconds are rounded, not cut.
    at(1.2344, 1.2344);
    EXPECT_EQ(os_millisec_from_start_of_run(), 1234);
    at(1.2346, 1.2346);
    EXPECT_EQ(os_millisec_from_start_of_run(), 1235);
}

TEST_F(Clock, TimeValueSplitsSecondsAndMicroseconds)
{
    at(0.123456, 0.123456);
    os_timeval tv{};
    EXPECT_EQ(os_gettimeofday(&tv, nullptr), 0);
    EXPECT_EQ(tv.tv_sec, static_cast<int32_t>(kBase));
    // One microsecond of slack, for the floating-point split.
    EXPECT_NEAR(tv.tv_usec, 123456, 1);
}

TEST_F(Clock, SystemClockReading)
{
    // 1.0000015 s gives a file time 10000015 units past the epoch: 1 second and 15 units of 100
    // ns.
    g_machine.clock = 1.0 + 0.0000015;      // 1970-01-01 00:00:01.0000015
    uint32_t s = 0;
    uint32_t us = 0;
    ASSERT_TRUE(osl::env::system_clock_reading(s, us));
    EXPECT_EQ(s, 1u);
    EXPECT_EQ(us, 1u);                      // 100 ns units cut, not rounded
}

// ---- the registry switch ----------------------------------------------------------------

class TickCountOnly : public Clock {
protected:
    void SetUp() override
    {
        Clock::SetUp();
        DWORD disposition = 0;
        ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                    nullptr, key_.put(), &disposition),
                  ERROR_SUCCESS);
        created_ = disposition == REG_CREATED_NEW_KEY;
        // Reset so the next reading consults the registry again.
        osl::env::time_state().switch_consulted = 0;
    }
    void TearDown() override
    {
        // The value goes before the handle closes, and the key goes only if this fixture created
        // it.
        remove();
        key_.reset();
        if (created_)
            ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, kKey);
        Clock::TearDown();
    }
    void set(const char *value)
    {
        ASSERT_EQ(::RegSetValueExA(key_.get(), "TickCountOnly", 0, REG_SZ,
                                   reinterpret_cast<const BYTE *>(value),
                                   static_cast<DWORD>(std::strlen(value) + 1)),
                  ERROR_SUCCESS);
    }
    void remove() { ::RegDeleteValueA(key_.get(), "TickCountOnly"); }
    static constexpr const char *kKey = "SOFTWARE\\Orvandel\\Debug";

private:
    osl::RegKey key_;
    bool created_ = false;
};

TEST_F(TickCountOnly, OnePinsEveryReadingToTheCoarseClock)
{
    set("1");
    // Even with an agreeing counter, the value "1" makes the result the clock's 0.45.
    at(0.5, 0.45);                          // the counter works and agrees
    EXPECT_DOUBLE_EQ(os_double_gettimeofday(), kBase + 0.45);
    EXPECT_EQ(osl::env::time_state().coarse_only, 1);
    // The clock steps back to 0.3 and the result follows it, with no floor at the earlier 0.45.
    at(0.6, 0.3);
    EXPECT_DOUBLE_EQ(os_double_gettimeofday(), kBase + 0.3) << "coarse only, no floor";
    EXPECT_EQ(g_machine.counter_reads, 0);
}

TEST_F(TickCountOnly, OtherValuesAndAbsenceChangeNothing)
{
    // "0", "11", an empty string and a missing value each leave the counter in use. Each pass
    // resets the consulted flag so the value is read again.
    for (const char *value : {"0", "11", "", static_cast<const char *>(nullptr)}) {
        SCOPED_TRACE(value ? value : "(no value)");
        if (value != nullptr)
            set(value);
        else
            remove();
        osl::env::time_state().switch_consulted = 0;
        at(0.5, 0.45);
        EXPECT_DOUBLE_EQ(os_double_gettimeofday(), kBase + 0.5);
        EXPECT_EQ(osl::env::time_state().coarse_only, 0);
        EXPECT_EQ(osl::env::time_state().switch_consulted, 1);
    }
}

// ---- the backdoor protocol --------------------------------------------------------------

TEST_F(Clock, DetectionSendsGetVersionAndCachesTheAnswer)
{
    struct Case {
        const char *name;
        BackdoorRegs (*answer)(const BackdoorRegs &);
        bool present;
    };
    // No answer counts as absent, ebx echoing the magic counts as present, and any other ebx
    // counts as absent.
    static const Case kCases[] = {
        {"faults", nullptr, false},
        {"echoesMagic", [](const BackdoorRegs &in) { BackdoorRegs r = in; r.ebx = kBackdoorMagic; return r; }, true},
        {"otherAnswer", [](const BackdoorRegs &in) { BackdoorRegs r = in; r.ebx = 6; return r; }, false},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        g_machine.requests.clear();
        g_machine.answer = c.answer;
        // Clears the cached answer so each case detects afresh.
        osl::env::time_state().backdoor_present = -1;
        EXPECT_EQ(osl::env::backdoor_present(), c.present);
        EXPECT_EQ(osl::env::backdoor_present(), c.present);
        // Two queries send one request, so the answer is cached after the first.
        ASSERT_EQ(g_machine.requests.size(), 1u) << "decided once";
        const BackdoorRegs &q = g_machine.requests[0];
        EXPECT_EQ(q.eax, kBackdoorMagic);
        EXPECT_EQ(q.ebx, 0xA9B2A797u);
        EXPECT_EQ(q.ecx, 10u);
        EXPECT_EQ(q.edx, kBackdoorPort);
        EXPECT_EQ(q.esi, 0u);
        EXPECT_EQ(q.edi, 0u);
    }
}

namespace {

// A host that knows the full-time command: seconds 0x1:0x2345678, 654321 us.
BackdoorRegs full_time_host(const BackdoorRegs &in)
{
    BackdoorRegs r = in;
    if (in.ecx == 46)
        r = {kBackdoorMagic, 654321, in.ecx, 0x02345678, 0x1, 0};
    return r;
}

// An older host: the full-time command leaves junk; the 32-bit command answers.
BackdoorRegs time_only_host(const BackdoorRegs &in)
{
    BackdoorRegs r = in;
    if (in.ecx == 46)
        r = {0xFFFFFFFF, 11, 46, 22, 33, 44};
    else if (in.ecx == 23)
        r = {1700000000u, 250000, 23, in.edx, in.esi, in.edi};
    return r;
}

// Neither command gives a time: eax 0 is no magic and then 0 seconds.
BackdoorRegs zero_seconds_host(const BackdoorRegs &in)
{
    BackdoorRegs r = in;
    r.eax = 0;
    r.ebx = 5;
    return r;
}

BackdoorRegs negative_seconds_host(const BackdoorRegs &in)
{
    // The high seconds word has only its top bit set, so the seconds are not positive.
    return {kBackdoorMagic, 1, in.ecx, 0, 0x80000000u, 0};
}

} // namespace

TEST_F(Clock, HostTimeReadingPrefersFullTime)
{
    g_machine.answer = full_time_host;
    // 2^32 + 0x02345678 seconds, times 10^6, plus 654321 microseconds.
    EXPECT_EQ(osl::env::host_time_micros(), ((1ULL << 32) + 0x02345678ULL) * 1000000 + 654321);
    ASSERT_EQ(g_machine.requests.size(), 1u);
    const BackdoorRegs &q = g_machine.requests[0];
    EXPECT_EQ(q.eax, kBackdoorMagic);
    EXPECT_EQ(q.ecx, 46u);
    EXPECT_EQ(q.edx, kBackdoorPort);
    EXPECT_EQ(q.ebx | q.esi | q.edi, 0u) << "the record starts zeroed";
}

TEST_F(Clock, HostTimeReadingFallsBackToGetTime)
{
    g_machine.answer = time_only_host;
    EXPECT_EQ(osl::env::host_time_micros(), 1700000000ULL * 1000000 + 250000);
    // The rejected full-time request is followed by the 32-bit one.
    ASSERT_EQ(g_machine.requests.size(), 2u);
    const BackdoorRegs &q = g_machine.requests[1];
    EXPECT_EQ(q.eax, kBackdoorMagic);
    EXPECT_EQ(q.ecx, 23u);
    EXPECT_EQ(q.edx, kBackdoorPort);
    // ebx, esi and edi go out as the first access returned them.
    EXPECT_EQ(q.ebx, 11u);
    EXPECT_EQ(q.esi, 33u);
    EXPECT_EQ(q.edi, 44u);
}

TEST_F(Clock, HostTimeReadingFailsWithoutPositiveSeconds)
{
    // Zero seconds, non-positive seconds and a faulting access each give 0.
    for (auto answer : {zero_seconds_host, negative_seconds_host,
                        static_cast<BackdoorRegs (*)(const BackdoorRegs &)>(nullptr)}) {
        g_machine.answer = answer;
        EXPECT_EQ(osl::env::host_time_micros(), 0u);
    }
}

// ---- the VMware time decision and the host as clock --------------------------------------

TEST_F(Clock, HostTimeUsedOnlyWithBackdoorAndSetting)
{
    struct Case {
        const char *name;
        BackdoorRegs (*answer)(const BackdoorRegs &);
        int32_t setting;
        int expected;
    };
    // The first case echoes the magic to the detection request (ecx 10) and then acts as
    // full_time_host. Only a present backdoor with the setting on gives 1.
    static const Case kCases[] = {
        {"presentAndOn", [](const BackdoorRegs &in) { return full_time_host(in.ecx == 10 ? BackdoorRegs{in.eax, kBackdoorMagic, 10, in.edx, 0, 0} : in); }, 1, 1},
        {"presentButOff", [](const BackdoorRegs &in) { BackdoorRegs r = in; r.ebx = kBackdoorMagic; return r; }, 0, 0},
        {"absentButOn", nullptr, 1, 0},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        g_machine.answer = c.answer;
        // All three cached answers are reset so each case decides again.
        osl::env::time_state().backdoor_present = -1;
        osl::env::time_state().vmw_decision = -1;
        osl::env::time_state().vmw_setting = c.setting;
        EXPECT_EQ(os_vmw_is_supported(), c.expected);
    }
}

TEST_F(Clock, HostIsTheCoarseClockWhenDecided)
{
    // With the decision forced on, the coarse clock reads the host through the backdoor.
    osl::env::time_state().vmw_decision = 1;
    g_machine.answer = time_only_host;
    os_timeval tv{};
    EXPECT_EQ(os_gettimeofday(&tv, nullptr), 0);
    EXPECT_EQ(tv.tv_sec, 1700000000);
    EXPECT_EQ(tv.tv_usec, 250000);
    // 1700000000 s plus 250000 us is 1700000000.25 s.
    EXPECT_DOUBLE_EQ(osl::env::coarse_clock(), 1700000000.25);

    // With no answer, the fields are zeroed and the coarse clock gives -1.
    g_machine.answer = nullptr;             // the host stops answering
    tv = {9, 9};
    EXPECT_EQ(os_gettimeofday(&tv, nullptr), 0);
    EXPECT_EQ(tv.tv_sec, 0);
    EXPECT_EQ(tv.tv_usec, 0);
    EXPECT_EQ(osl::env::coarse_clock(), -1.0);
}

// The real access under Wine: `in` faults, the handler skips it, the record comes back as
// it went in, and detection reports no backdoor.
TEST(Backdoor, FaultOutsideVirtualMachineIsSwallowed)
{
    BackdoorRegs r{kBackdoorMagic, 0xA9B2A797, 10, kBackdoorPort, 0, 0};
    const BackdoorRegs sent = r;
    // Without the Clock fixture, time_sources() holds the real access, which the fixtures put back
    // after each test.
    const bool answered = osl::env::time_sources().backdoor(r);
    // An ebx echoing the magic means a real host answered, so the test is skipped.
    if (r.ebx == kBackdoorMagic)
        GTEST_SKIP() << "running inside VMware";
    EXPECT_FALSE(answered);
    // Compared byte by byte: a swallowed fault must leave every field as it was sent.
    EXPECT_EQ(std::memcmp(&r, &sent, sizeof r), 0);
}

// ---- the agent attributes file ----------------------------------------------------------

namespace {

// <tmp>\root\bin\sub is the module directory; the file goes into root\bin\config (one up)
// or root\config (two up).
class Attribs : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.ok());
        std::filesystem::create_directories(root_ / "bin" / "sub");
    }

    void write(const std::string &config_dir, const char *content)
    {
        const std::filesystem::path dir = root_ / config_dir;
        std::filesystem::create_directories(dir);
        // "w" replaces any earlier content, so each case sees only its own file.
        std::FILE *f = std::fopen((dir / "o_agent_attribs.cfg").string().c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(content, f);
        std::fclose(f);
    }

    lwtest::TempDir tmp_{"lwattr"};
    const std::filesystem::path root_{tmp_.path()};
    const std::string module_dir_ = (root_ / "bin" / "sub").string();
};

} // namespace

TEST_F(Attribs, ValueDecidesSetting)
{
    struct Case {
        const char *name;
        const char *content;
        int32_t setting;
    };
    // "false" in any case gives 0, while "true", "0" and an empty value give 1. A missing key or
    // one in another section gives 0.
    static const Case kCases[] = {
        {"false", "[General]\nVmWareTimeSupport=false\n", 0},
        {"FALSE", "[General]\nVmWareTimeSupport=FALSE\n", 0},
        {"true", "[General]\nVmWareTimeSupport=true\n", 1},
        {"zeroMeansOn", "[General]\nVmWareTimeSupport=0\n", 1},
        {"emptyMeansOn", "[General]\nVmWareTimeSupport=\n", 1},
        {"missingKey", "[General]\nOther=1\n", 0},
        {"otherSection", "[Other]\nVmWareTimeSupport=true\n", 0},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        write("bin/config", c.content);
        EXPECT_EQ(osl::env::read_vmw_time_setting(module_dir_.c_str()), c.setting);
    }
}

TEST_F(Attribs, NearerFileWinsAndFartherIsFallback)
{
    // With no file in either place, the result is 0.
    EXPECT_EQ(osl::env::read_vmw_time_setting(module_dir_.c_str()), 0) << "no file";
    write("config", "[General]\nVmWareTimeSupport=true\n");
    EXPECT_EQ(osl::env::read_vmw_time_setting(module_dir_.c_str()), 1);
    // Once the nearer file exists, it overrides the farther one.
    write("bin/config", "[General]\nVmWareTimeSupport=false\n");
    EXPECT_EQ(osl::env::read_vmw_time_setting(module_dir_.c_str()), 0);
}

TEST_F(Attribs, DirectoryInPlaceOfNearerFileIsSkipped)
{
    // A directory bearing the nearer file's name is passed over, and the farther file decides.
    std::filesystem::create_directories(root_ / "bin" / "config" / "o_agent_attribs.cfg");
    write("config", "[General]\nVmWareTimeSupport=true\n");
    EXPECT_EQ(osl::env::read_vmw_time_setting(module_dir_.c_str()), 1);
}

TEST_F(Attribs, TooLongPathFindsNothing)
{
    write("config", "[General]\nVmWareTimeSupport=true\n");
    // 360 extra backslashes put the path past its limit, so the result is 0 even though the
    // farther file exists.
    const std::string long_dir = module_dir_ + std::string(360, '\\');
    EXPECT_EQ(osl::env::read_vmw_time_setting(long_dir.c_str()), 0);
}
