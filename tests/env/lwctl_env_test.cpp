#include "os/core/os_layer.h"
#include "os/core/win32.h"

#include "lwchild.h"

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
    std::string dir = lwtest::self_path();
    dir.resize(dir.find_last_of('\\'));
    const lwtest::Outcome r = lwtest::run("\"" + dir + "\\lwctl.exe\" " + args, {{}, true});
    std::string lf;
    for (char c : r.out)
        if (c != '\r')
            lf.push_back(c);
    return {r.code, lf};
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
