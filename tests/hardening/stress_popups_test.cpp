// Threads on the no-pop-ups file: messages written at once, and the file re-pointed while
// they are. The redirection and its first-write flag live as long as the process, so each
// case runs in a process of its own.
#include "os/core/os_layer.h"
#include "os/core/win32.h"
#include "lwchild.h"
#include "lwtemp.h"
#include "stress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

namespace {

constexpr int kMessages = 150;

// Message i of thread k. Every tenth is longer than the runtime's stream buffer, so it
// reaches the file in more than one write and could be torn by a write in between.
std::string message(int k, int i)
{
    const std::size_t pad = i % 10 == 0 ? 5000 : 40 + i % 7;
    return "t" + std::to_string(k) + " m" + std::to_string(i) + " " +
           std::string(pad, static_cast<char>('a' + k));
}

std::multiset<std::string> lines_of(const std::string &path)
{
    std::multiset<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.insert(line);
    return lines;
}

// Compares the lines written with the messages sent; says what is missing or extra, with
// the lines cut short (some are 5000 bytes).
void expect_same(const std::multiset<std::string> &got, const std::multiset<std::string> &sent)
{
    std::multiset<std::string> missing = sent;
    std::string extra;
    int extras = 0;
    for (const std::string &line : got) {
        const auto it = missing.find(line);
        if (it != missing.end()) {
            missing.erase(it);
        } else if (++extras == 1) {
            extra = line.substr(0, 60);
        }
    }
    EXPECT_EQ(missing.size(), 0u) << "lost, e.g. " << (missing.empty() ? "" : missing.begin()->substr(0, 60));
    EXPECT_EQ(extras, 0) << "torn or unexpected, e.g. " << extra;
}

void run_child(const char *name)
{
    lwtest::run_in_child((std::string("StressPopupsChild.") + name).c_str(), stress::kChildVar);
}

TEST(Stress, NoPopupsFileFromManyThreads) { run_child("OneFileManyThreads"); }
TEST(Stress, NoPopupsFileRepointedWhileWritten) { run_child("RepointedWhileWritten"); }

// The process's first message empties the file, once: what it held before goes, and no
// message of any thread does.
TEST(StressPopupsChild, OneFileManyThreads)
{
    if (std::getenv(stress::kChildVar) == nullptr)
        GTEST_SKIP() << "runs in the child process of NoPopupsFileFromManyThreads";
    lwtest::TempDir tmp;
    ASSERT_TRUE(tmp.ok());
    const std::string file = tmp.file("msgs.txt", "from an earlier run\n");
    ASSERT_EQ(os_setnopopups(file.c_str()), OS_RC_SUCCESS);

    std::atomic<int> failed{0};
    stress::together([&](int k) {
        for (int i = 0; i < kMessages; ++i)
            if (os_messagebox(nullptr, message(k, i).c_str(), "caption", MB_OK) != OS_RC_SUCCESS)
                ++failed;
    });
    EXPECT_EQ(failed.load(), 0);
    std::multiset<std::string> sent;
    for (int k = 0; k < stress::kThreads; ++k)
        for (int i = 0; i < kMessages; ++i)
            sent.insert(message(k, i));
    expect_same(lines_of(file), sent);
}

// One thread names the two files in turn while the others write: every message lands
// whole in one of them, and neither is emptied after the first message.
TEST(StressPopupsChild, RepointedWhileWritten)
{
    if (std::getenv(stress::kChildVar) == nullptr)
        GTEST_SKIP() << "runs in the child process of NoPopupsFileRepointedWhileWritten";
    lwtest::TempDir tmp;
    ASSERT_TRUE(tmp.ok());
    const std::string first = tmp.file("first.txt", "emptied\n");
    const std::string second = tmp.file("second.txt", "kept\n");
    ASSERT_EQ(os_setnopopups(first.c_str()), OS_RC_SUCCESS);
    ASSERT_EQ(os_messagebox(nullptr, "start", "caption", MB_OK), OS_RC_SUCCESS);

    std::atomic<int> writing{stress::kThreads - 1};
    std::atomic<int> failed{0};
    std::atomic<int> repointed{0};
    stress::together([&](int k) {
        if (k == 0) {
            for (int n = 0; writing.load() > 0; ++n) {
                if (os_setnopopups((n % 2 ? first : second).c_str()) != OS_RC_SUCCESS)
                    ++failed;
                ++repointed;
            }
            return;
        }
        for (int i = 0; i < kMessages; ++i)
            if (os_messagebox(nullptr, message(k, i).c_str(), "caption", MB_OK) != OS_RC_SUCCESS)
                ++failed;
        --writing;
    });
    EXPECT_EQ(failed.load(), 0);
    EXPECT_GT(repointed.load(), 1);

    std::multiset<std::string> got = lines_of(first);
    for (const std::string &line : lines_of(second))
        got.insert(line);
    std::multiset<std::string> sent{"start", "kept"};
    for (int k = 1; k < stress::kThreads; ++k)
        for (int i = 0; i < kMessages; ++i)
            sent.insert(message(k, i));
    expect_same(got, sent);
    EXPECT_EQ(lines_of(second).count("kept"), 1u) << "a later file was emptied";
}

} // namespace
