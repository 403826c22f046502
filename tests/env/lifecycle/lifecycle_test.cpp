#include "os/core/handle.h"
#include "os/core/os_layer.h"
#include "os/core/win32.h"
#include "lwchild.h"
#include "lwtemp.h"
#include "lwtest.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace {

constexpr const char *kChildVar = "LW_LIFECYCLE_CHILD";

// The number that ends a unique name: what follows its last dot.
std::string number_of(const std::string &unique_name)
{
    return unique_name.substr(unique_name.find_last_of('.') + 1);
}

} // namespace

// The layer initialises once per process, and other tests of this program may initialise it
// first; so the lifecycle runs in a fresh process: this program again, filtered to the
// LifecycleChild case.
TEST(Lifecycle, RunsOnceInAFreshProcess)
{
    lwtest::run_in_child("LifecycleChild.*", kChildVar);
}

TEST(LifecycleChild, InitOnceThenShutdown)
{
    if (std::getenv(kChildVar) == nullptr)
        GTEST_SKIP() << "runs in the child of Lifecycle.RunsOnceInAFreshProcess";

    // Before start-up there is no base time: the run's milliseconds count from 1970, cut to
    // 32 bits, read from the system clock between two readings of it (1: rounded).
    const auto cut_ms = [](double seconds) {
        return static_cast<uint32_t>(static_cast<uint64_t>(seconds * 1000));
    };
    const uint32_t earlier = cut_ms(lwtest::system_seconds());
    const uint32_t before = static_cast<uint32_t>(os_millisec_from_start_of_run());
    const uint32_t later = cut_ms(lwtest::system_seconds());
    EXPECT_LE(before - earlier, later - earlier + 1)
        << before << " is not between " << earlier << " and " << later;

    // Unique names count from 0 until initialisation seeds the counter.
    const lwtest::TempDir dir;
    ASSERT_TRUE(dir.ok());
    const char *tmp = dir.path().c_str();
    char name[2048];
    ASSERT_NE(os_get_unic_file(tmp, "lw", name), nullptr);
    EXPECT_EQ(number_of(name), "0");
    ASSERT_NE(os_get_unic_file(tmp, "lw", name), nullptr);
    EXPECT_EQ(number_of(name), "1");

    // The module name is the library itself, so the module queries name launchwick.dll
    // rather than the program; the second call must not replace it.
    char dll[MAX_PATH];
    ASSERT_NE(::GetModuleFileNameA(::GetModuleHandleA("launchwick.dll"), dll, MAX_PATH), 0u);
    const double init_at = lwtest::counter_ms();
    EXPECT_EQ(os_init_yos_ifs("launchwick.dll"), OS_RC_SUCCESS);
    EXPECT_EQ(os_init_yos_ifs("kernel32.dll"), 0) << "the second call does nothing";
    char module[2048];
    ASSERT_NE(os_get_module_file_name(module, 1), nullptr);
    EXPECT_STRCASEEQ(module, dll);

    // The random sequence starts from the process id.
    const uint32_t state = static_cast<uint32_t>(::GetCurrentProcessId()) * 214013u + 2531011u;
    EXPECT_EQ(os_rand(), static_cast<int>((state >> 16) & 0x7FFF));

    // The unique-name counter restarts from the process id modulo 998, plus 1.
    ASSERT_NE(os_get_unic_file(tmp, "lw", name), nullptr);
    EXPECT_EQ(number_of(name), std::to_string(::GetCurrentProcessId() % 998 + 1));

    // The user's default locale, not the runtime's "C".
    const char *locale = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(locale, nullptr);
    EXPECT_STRNE(locale, "C");

    // The time base is the initialisation: milliseconds count from there, by the counter,
    // which the clock follows while it agrees with the system clock within 0.2 s. Bounds
    // taken by the counter around the readings hold however long the thread waited.
    constexpr double kAgreement = 0.2;
    const int since_start = os_millisec_from_start_of_run();
    EXPECT_GE(since_start, 0);
    EXPECT_LE(since_start, lwtest::counter_ms() - init_at + kAgreement * 1000 + 1);
    const double earlier_s = lwtest::system_seconds();
    const double now = os_double_gettimeofday();
    const double later_s = lwtest::system_seconds();
    EXPECT_GE(now, earlier_s - kAgreement);
    EXPECT_LE(now, later_s + kAgreement);
    int backwards_at = 0;
    const double smallest_step = lwtest::smallest_clock_step(20000, &backwards_at);
    ASSERT_EQ(backwards_at, -1) << "the clock went back at that call";
    EXPECT_LT(smallest_step, 0.0001);
    // A sleep of 100 ms lasts at least that less a tick by the counter (1: rounded).
    const int before_sleep = os_millisec_from_start_of_run();
    ::Sleep(100);
    EXPECT_GE(os_millisec_from_start_of_run() - before_sleep, 100 - lwtest::timer_tick_ms() - 1);

    // Shutdown releases the catalog, yet texts stay available: the next request loads it.
    char before_shutdown[512] = "";
    os_get_ret_code_string(OS_RC_NOT_EXIST, before_shutdown, OS_LANG_ENGLISH);
    EXPECT_EQ(std::string(before_shutdown).find("messages file"), std::string::npos)
        << before_shutdown;
    os_shutdown_yos_ifs();
    os_shutdown_yos_ifs();                  // the second does nothing
    char after_shutdown[512] = "";
    os_get_ret_code_string(OS_RC_NOT_EXIST, after_shutdown, OS_LANG_ENGLISH);
    EXPECT_STREQ(after_shutdown, before_shutdown);
    EXPECT_EQ(os_init_yos_ifs("kernel32.dll"), 0) << "no initialisation after shutdown";
    ASSERT_NE(os_get_module_file_name(module, 1), nullptr);
    EXPECT_STRCASEEQ(module, dll);
}
