// Starts other programs for the tests, this one included: for state the layer sets up once
// per process (initialisation, lazily loaded catalogs, the temporary directory), which
// another test may have set first, and for programs built beside the tests.
#pragma once

#include "lwtemp.h"

#include "os/core/handle.h"
#include "os/core/win32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lwtest {

// Environment variables the child gets on top of ours; nullopt removes one.
using Env = std::vector<std::pair<std::string, std::optional<std::string>>>;

struct ChildOptions {
    Env env;                // set in ours for the start only, and put back
    bool capture = false;   // standard output and error each to a file, read back afterwards
};

// An environment variable of ours; nullopt when it is not set (set and empty is "").
inline std::optional<std::string> get_env(const char *name)
{
    const DWORD n = ::GetEnvironmentVariableA(name, nullptr, 0);
    if (n == 0)
        return ::GetLastError() == ERROR_ENVVAR_NOT_FOUND ? std::nullopt : std::optional<std::string>("");
    std::string value(n, '\0');
    value.resize(::GetEnvironmentVariableA(name, &value[0], n));
    return value;
}

// Sets an environment variable of ours, or removes it for nullopt.
inline void set_env(const char *name, const std::optional<std::string> &value)
{
    ::SetEnvironmentVariableA(name, value ? value->c_str() : nullptr);
}

// The whole of a file, read from its start through a handle that may still be open.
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

// A started program. A program still running when the object goes is ended, so a failed
// assertion leaves nothing behind.
class Child {
public:
    explicit Child(std::string line, const ChildOptions &opts = {})
    {
        STARTUPINFOA si{};
        si.cb = sizeof si;
        if (opts.capture) {
            temp_ = std::make_unique<TempDir>("lwchild");
            out_ = capture_file("out");
            err_ = capture_file("err");
            if (!out_ || !err_) {
                error_ = ::GetLastError();
                return;
            }
            si.dwFlags = STARTF_USESTDHANDLES;
            si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
            si.hStdOutput = out_.get();
            si.hStdError = err_.get();
        }
        std::vector<std::pair<std::string, std::optional<std::string>>> saved;
        for (const auto &e : opts.env) {
            saved.emplace_back(e.first, get_env(e.first.c_str()));
            set_env(e.first.c_str(), e.second);
        }
        PROCESS_INFORMATION pi{};
        // Only a capturing child needs our inheritable handles, and only the two files.
        const BOOL started = ::CreateProcessA(nullptr, &line[0], nullptr, nullptr, opts.capture,
                                              0, nullptr, nullptr, &si, &pi);
        error_ = started ? ERROR_SUCCESS : ::GetLastError();
        for (const auto &s : saved)
            set_env(s.first.c_str(), s.second);
        if (!started)
            return;
        process_.reset(pi.hProcess);
        osl::KernelHandle thread{pi.hThread};
    }
    ~Child() { end(); }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    bool started() const { return static_cast<bool>(process_); }
    DWORD start_error() const { return error_; }
    HANDLE process() const { return process_.get(); }

    // Waits for the program to end; false when it is still running after timeout_ms. The
    // default has no bound of its own: a hung child is caught by the program's timeout
    // (LW_TEST_TIMEOUT), where a bound here would fail a slow child on a loaded machine.
    bool wait(DWORD timeout_ms = INFINITE)
    {
        return process_ && ::WaitForSingleObject(process_.get(), timeout_ms) == WAIT_OBJECT_0;
    }

    // Ends the program if it is still running, and waits until it has.
    void end()
    {
        if (process_ && ::WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
            ::TerminateProcess(process_.get(), 99);
            ::WaitForSingleObject(process_.get(), INFINITE);
        }
    }

    // The exit code of an ended program; -1 when it did not start or is still running.
    DWORD exit_code() const
    {
        DWORD code = static_cast<DWORD>(-1);
        if (!process_ || !::GetExitCodeProcess(process_.get(), &code) || code == STILL_ACTIVE)
            return static_cast<DWORD>(-1);
        return code;
    }

    // What a capturing child wrote to its standard output and error so far.
    std::string output() const { return out_ ? read_back(out_.get()) : std::string(); }
    std::string errors() const { return err_ ? read_back(err_.get()) : std::string(); }

private:
    osl::FileHandle capture_file(const char *name) const
    {
        if (!temp_->ok())
            return osl::FileHandle{};
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        return osl::FileHandle{::CreateFileA((*temp_ / name).c_str(), GENERIC_READ | GENERIC_WRITE,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                             &inherited, CREATE_ALWAYS,
                                             FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                                             nullptr)};
    }

    std::unique_ptr<TempDir> temp_;     // holds the capture files; destroyed after them
    osl::FileHandle out_, err_;
    osl::KernelHandle process_;
    DWORD error_ = ERROR_SUCCESS;
};

struct Outcome {
    DWORD code;             // the exit code; -1 when no process was started
    std::string out, err;   // with ChildOptions::capture
};

// Runs a command line to its end (bounded by the program's timeout only, see Child::wait).
// No failure of its own when nothing starts: Wine runs a Unix program without giving a
// process to wait for, and callers check the code.
inline Outcome run(const std::string &line, const ChildOptions &opts = {})
{
    Child child(line, opts);
    child.wait();
    return {child.exit_code(), child.output(), child.errors()};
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

// This program's own path, to run it again as a child.
inline std::string self_path()
{
    char self[MAX_PATH];
    const DWORD n = ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    return std::string(self, n < MAX_PATH ? n : 0);
}

// Runs this program again, filtered to filter, with the environment variable child_var set
// so the child case knows to run. Passes when the child exits with 0 and its summary counts
// at least one passed test and no failed one: a filter that selects nothing, or a child case
// that skipped itself, also exits with 0. The child's output is shown only when it fails:
// its GoogleTest summary must not stand in for this program's own.
inline void run_in_child(const char *filter, const char *child_var)
{
    const std::string self = self_path();
    ASSERT_FALSE(self.empty());
    const Outcome r = run("\"" + self + "\" --gtest_filter=" + filter, {{{child_var, "1"}}, true});
    const std::string shown = "the child's output:\n" + r.out + r.err;
    EXPECT_EQ(r.code, 0u) << shown;
    EXPECT_GE(passed_tests(r.out), 1) << "the child ran no test; " << shown;
    EXPECT_EQ(r.out.find("[  FAILED  ]"), std::string::npos) << shown;
}

} // namespace lwtest
