#include "os/core/os_layer.h"
#include "os/core/win32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

struct Outcome {
    DWORD code;
    std::string out;   // standard output, line breaks as "\n"
};

// Runs lwctl (built beside this program) with args and collects its standard output.
Outcome lwctl(const std::string &args)
{
    char self[MAX_PATH];
    ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string dir = self;
    dir.resize(dir.find_last_of('\\'));
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    if (!::CreatePipe(&read, &write, &sa, 0))
        return {~0u, ""};
    ::SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = write;
    si.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi{};
    std::string line = "\"" + dir + "\\lwctl.exe\" " + args;
    const BOOL started = ::CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    ::CloseHandle(write);
    Outcome r{~0u, ""};
    if (started) {
        char buf[4096];
        DWORD n = 0;
        while (::ReadFile(read, buf, sizeof buf, &n, nullptr) && n > 0)
            r.out.append(buf, n);
        ::WaitForSingleObject(pi.hProcess, 30000);
        ::GetExitCodeProcess(pi.hProcess, &r.code);
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
    }
    ::CloseHandle(read);
    std::string lf;
    for (char c : r.out)
        if (c != '\r')
            lf.push_back(c);
    r.out = lf;
    return r;
}

TEST(LwctlArgv, PrintsTheVectorOrFails)
{
    // lwctl's own argument, by the runtime's rules: a "b c" C:\dir\x
    const Outcome ok = lwctl("argv \"a \\\"b c\\\" C:\\dir\\x\"");
    ASSERT_EQ(ok.code, 0u) << ok.out;
    const std::size_t first = ok.out.find('\n');
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(ok.out.find("lwctl.exe"), std::string::npos);   // slot 0: the module
    EXPECT_EQ(ok.out.substr(first + 1), "a\nb c\nC:\\dir\\x\n");

    const Outcome bad = lwctl("argv \"a\\\"b\\\"\"");
    EXPECT_EQ(bad.code, 1u);
    EXPECT_EQ(bad.out, "");
}

TEST(LwctlDf, PrintsFreeThousands)
{
    const Outcome r = lwctl("df C:\\");
    ASSERT_EQ(r.code, 0u);
    ULARGE_INTEGER available, total, total_free;
    ASSERT_TRUE(::GetDiskFreeSpaceExA("C:\\", &available, &total, &total_free));
    const long long printed = std::atoll(r.out.c_str());
    const long long expected = static_cast<long long>(total_free.QuadPart / 1000);
    EXPECT_LT(std::llabs(printed - expected), 64 * 1000) << r.out;

    EXPECT_EQ(lwctl("df relative\\dir").code, 1u);
}

} // namespace
