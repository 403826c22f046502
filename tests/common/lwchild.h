// Runs a test of this program in a fresh process: for state the layer sets up once per
// process (initialisation, lazily loaded catalogs), which another test may have set first.
// Also runs other programs and waits for their exit code.
#pragma once

#include "os/core/handle.h"
#include "os/core/win32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace lwtest {

// The child's output, read back from the start of the file it wrote to.
inline std::string read_back(HANDLE file)
{
    std::string text;
    if (::SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
        return text;
    char buf[4096];
    DWORD got = 0;
    while (::ReadFile(file, buf, sizeof buf, &got, nullptr) && got != 0)
        text.append(buf, got);
    return text;
}

// Runs a command line and waits for it: its exit code, or -1 when it cannot be started or
// does not end within timeout_ms (it is then ended).
inline DWORD run_and_wait(std::string line, DWORD timeout_ms)
{
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return static_cast<DWORD>(-1);
    osl::KernelHandle process{pi.hProcess};
    osl::KernelHandle thread{pi.hThread};
    DWORD code = static_cast<DWORD>(-1);
    if (::WaitForSingleObject(process.get(), timeout_ms) == WAIT_OBJECT_0)
        ::GetExitCodeProcess(process.get(), &code);
    else
        ::TerminateProcess(process.get(), 99);
    return code;
}

// The number in GoogleTest's "[  PASSED  ] N tests." line of output; -1 without one.
inline int passed_tests(const std::string &output)
{
    static const char kMark[] = "[  PASSED  ] ";
    const std::size_t at = output.rfind(kMark);
    if (at == std::string::npos)
        return -1;
    const char *p = output.c_str() + at + sizeof kMark - 1;
    if (*p < '0' || *p > '9')
        return -1;
    return std::atoi(p);
}

// Runs this program again, filtered to filter, with the environment variable child_var set
// so the child case knows to run. Passes when the child exits with 0 and its summary counts
// at least one passed test and no failed one: a filter that selects nothing, or a child case
// that skipped itself, also exits with 0. The child writes to a file, shown only when it
// fails: its GoogleTest summary must not stand in for this program's own.
inline void run_in_child(const char *filter, const char *child_var)
{
    char self[MAX_PATH];
    ASSERT_NE(::GetModuleFileNameA(nullptr, self, MAX_PATH), 0u);
    char temp_dir[MAX_PATH];
    char out_path[MAX_PATH];
    ASSERT_NE(::GetTempPathA(MAX_PATH, temp_dir), 0u);
    ASSERT_NE(::GetTempFileNameA(temp_dir, "lwc", 0, out_path), 0u);
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    osl::FileHandle out{::CreateFileA(out_path, GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      &inherited, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                                      nullptr)};
    ASSERT_TRUE(out) << ::GetLastError();

    std::string cmd = std::string("\"") + self + "\" --gtest_filter=" + filter;
    ASSERT_TRUE(::SetEnvironmentVariableA(child_var, "1"));
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = out.get();
    si.hStdError = out.get();
    PROCESS_INFORMATION pi{};
    const BOOL started = ::CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, TRUE, 0, nullptr,
                                          nullptr, &si, &pi);
    ::SetEnvironmentVariableA(child_var, nullptr);
    ASSERT_TRUE(started) << ::GetLastError();
    osl::KernelHandle process{pi.hProcess};
    osl::KernelHandle thread{pi.hThread};
    // No bound of its own: a hung child is caught by the program's timeout (LW_TEST_TIMEOUT),
    // and a bound here would fail a slow child on a loaded machine.
    ASSERT_EQ(::WaitForSingleObject(process.get(), INFINITE), WAIT_OBJECT_0);
    DWORD code = 1;
    ::GetExitCodeProcess(process.get(), &code);
    const std::string output = read_back(out.get());
    EXPECT_EQ(code, 0u) << "the child's output:\n" << output;
    EXPECT_GE(passed_tests(output), 1) << "the child ran no test; its output:\n" << output;
    EXPECT_EQ(output.find("[  FAILED  ]"), std::string::npos) << "the child's output:\n" << output;
}

} // namespace lwtest
