// Threads on the directory families' process-wide state: the temporary directory's cached
// search and the unique-name counter.
#include "os/core/os_layer.h"
#include "os/core/win32.h"
#include "lwchild.h"
#include "lwtemp.h"
#include "stress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The temporary directory is searched once per process and cached: the first use, from
// many threads at once, in a process where nothing asked yet.
TEST(Stress, TemporaryDirectoryFirstUseUnderThreads)
{
    lwtest::run_in_child("StressTmpChild.*", stress::kChildVar);
}

TEST(StressTmpChild, FirstUseFromManyThreads)
{
    if (std::getenv(stress::kChildVar) == nullptr)
        GTEST_SKIP() << "runs in the child process of TemporaryDirectoryFirstUseUnderThreads";
    std::vector<std::string> seen(stress::kThreads);
    stress::together([&](int k) {
        char dir[OS_PATH_SIZE] = "";
        for (int i = 0; i < 50; ++i)
            if (os_get_tmp_dir(-1, 0, dir) == nullptr)
                return;
        seen[k] = dir;
    });
    char want[OS_PATH_SIZE] = "";
    ASSERT_NE(os_get_tmp_dir(-1, 0, want), nullptr);
    for (int k = 0; k < stress::kThreads; ++k)
        EXPECT_EQ(seen[k], want) << "thread " << k;
}

// A unique name names no existing file: threads creating the files they are handed never
// find one there already, and never get the same name twice.
TEST(Stress, UniqueNamesAcrossThreads)
{
    const lwtest::TempDir tmp("lw-unic");
    ASSERT_TRUE(tmp.ok());
    const std::string &dir = tmp.path();
    std::vector<std::vector<std::string>> names(stress::kThreads);
    std::atomic<int> existing{0};
    stress::together([&](int k) {
        for (int i = 0; i < 150; ++i) {
            char out[OS_PATH_SIZE];
            if (os_get_unic_file_ex(dir.c_str(), "u", "tmp", out) == nullptr) {
                ++existing;
                continue;
            }
            const HANDLE h = ::CreateFileA(out, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
            if (h == INVALID_HANDLE_VALUE)
                ++existing;
            else
                ::CloseHandle(h);
            names[k].push_back(out);
        }
    });
    std::vector<std::string> all;
    for (const auto &v : names)
        all.insert(all.end(), v.begin(), v.end());
    EXPECT_EQ(existing.load(), 0) << "a name that existed, or no name at all";
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "a name handed out twice";
}

} // namespace
