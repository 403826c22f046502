// Threads on the layer's process-wide state: os_strtok's position (kept per thread), the
// return-code catalog's first load, and os_setlocale switching while strings are walked.
#include "os/core/os_layer.h"
#include "os/core/win32.h"
#include "lwchild.h"
#include "stress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(Stress, StrtokKeepsAPositionPerThread)
{
    std::atomic<int> wrong{0};
    stress::together([&](int k) {
        const std::string a = "t" + std::to_string(k) + "a";
        const std::string b = "t" + std::to_string(k) + "b";
        for (int i = 0; i < 3000; ++i) {
            std::string text = ",," + a + ",;" + b + ";";
            const char *t1 = os_strtok(&text[0], ",;");
            std::this_thread::yield();   // let another thread start its own walk meanwhile
            const char *t2 = os_strtok(nullptr, ",;");
            const char *t3 = os_strtok(nullptr, ",;");
            if (t1 == nullptr || t2 == nullptr || a != t1 || b != t2 || t3 != nullptr)
                ++wrong;
        }
    });
    EXPECT_EQ(wrong.load(), 0);
}

// The catalog loads on first use, so the race needs a process where nothing used it yet:
// this program again, filtered to the child case.
TEST(Stress, ReturnCodeTextsLoadOnceUnderThreads)
{
    lwtest::run_in_child("StressChild.*", stress::kChildVar);
}

TEST(StressChild, FirstLoadFromManyThreads)
{
    if (std::getenv(stress::kChildVar) == nullptr)
        GTEST_SKIP() << "runs in the child process of ReturnCodeTextsLoadOnceUnderThreads";
    const int codes[] = {OS_RC_INVALID_ARG, OS_RC_NO_MEMORY, OS_RC_BAD_PARAM_REF, OS_RC_REG_WRITE};
    std::vector<std::string> seen(stress::kThreads);
    stress::together([&](int k) {
        char text[512] = "";
        for (int i = 0; i < 200; ++i)
            os_get_ret_code_string(codes[(k + i) % 4], text, 1);
        os_get_ret_code_string(OS_RC_INVALID_ARG, text, 1);
        seen[k] = text;
    });
    char want[512] = "";
    os_get_ret_code_string(OS_RC_INVALID_ARG, want, 1);
    EXPECT_NE(std::string(want).find("rgument"), std::string::npos) << want;
    for (int k = 0; k < stress::kThreads; ++k)
        EXPECT_EQ(seen[k], want) << "thread " << k;
}

// os_setlocale is meant for start-up, but a caller that switches it late must not bring
// down threads walking plain ASCII text, whose results no locale changes.
TEST(Stress, SetlocaleAgainstStringFunctions)
{
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::thread switcher([&] {
        for (int i = 0; i < 300 && !stop; ++i) {
            os_setlocale(LC_ALL, i % 2 ? "" : "C");
            std::this_thread::yield();
        }
        stop = true;
    });
    stress::together([&](int) {
        const char text[] = "alpha\\beta/gamma.txt";
        while (!stop) {
            char copy[32];
            os_strncpyz(copy, text, sizeof copy);
            if (os_strchr(text, '\\') != text + 5 || os_strrchr(text, '.') != text + 16 ||
                os_strstr(text, "gamma") != text + 11 || os_stricmp("ABC", "abc") != 0 ||
                os_get_char_count(text) != 20 || std::string(copy) != text)
                ++wrong;
        }
    });
    switcher.join();
    os_setlocale(LC_ALL, "");
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
