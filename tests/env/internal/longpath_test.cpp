/*
 * Checks the emulation of the long-name conversion and the choice between it and the system's
 * function. The fixture makes a temporary directory with a long name and keeps both its long and
 * short spellings. Fakes of the system function count their calls and set the last error, which
 * decides whether bind_long_path swaps in the emulation. Expected long forms always come from
 * GetLongPathNameA.
 */
#include "os/core/os_layer.h"
#include "os/env/longpath.h"

#include "lwtemp.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using osl::env::LongPathFn;

// Fakes of the looked-up system function for the binding decision.
DWORD g_fake_calls = 0;
// Reports the call as not implemented, the one failure that makes the binding switch to the
// emulation.
DWORD WINAPI not_implemented(LPCSTR, LPSTR, DWORD)
{
    ++g_fake_calls;
    ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return 0;
}
// Reports an ordinary failure, which the binding must keep as the answer.
DWORD WINAPI not_found(LPCSTR, LPSTR, DWORD)
{
    ++g_fake_calls;
    ::SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
}

class LongPath : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.ok());
        // A name with blanks and more than 8 characters, so the system can give it a distinct
        // short alias.
        long_dir = tmp.dir("a rather long directory name");
        char s[MAX_PATH];
        // The short spelling is required to fit in MAX_PATH, terminator included.
        const DWORD n = ::GetShortPathNameA(long_dir.c_str(), s, MAX_PATH);
        ASSERT_GT(n, 0u);
        ASSERT_LT(n, static_cast<DWORD>(MAX_PATH));
        short_dir = s;
    }
    lwtest::TempDir tmp;
    std::string long_dir, short_dir;
};

// The temporary directory itself may be spelled with short names, so the expected long
// form comes from the system's own conversion.
std::string system_long(const std::string &path)
{
    char out[MAX_PATH];
    const DWORD n = ::GetLongPathNameA(path.c_str(), out, MAX_PATH);
    // Gives "" when the call fails or needs a larger buffer, signalled by n >= MAX_PATH.
    return n > 0 && n < MAX_PATH ? out : "";
}

TEST_F(LongPath, EmulationGivesTheLongNames)
{
    ASSERT_NE(short_dir, long_dir) << "the system made no short name to convert";
    const std::string expected = system_long(short_dir);
    ASSERT_FALSE(expected.empty());
    char out[MAX_PATH];
    // Compared without regard to case, since the spelling of the directories may differ only in
    // case.
    const DWORD n = osl::env::emulated_long_path_name(short_dir.c_str(), out, MAX_PATH);
    EXPECT_EQ(n, expected.size());
    EXPECT_STRCASEEQ(out, expected.c_str());

    // Too small an output gets the size needed and nothing written.
    char small[8] = "keep";
    // The returned size counts the terminator, one more than the length returned on success, and
    // the buffer stays untouched.
    EXPECT_EQ(osl::env::emulated_long_path_name(short_dir.c_str(), small, sizeof small),
              expected.size() + 1);
    EXPECT_STREQ(small, "keep");
}

TEST_F(LongPath, EmulationRefusesMissingAndOverlongPaths)
{
    char out[MAX_PATH];
    // A missing file and a null path both give 0.
    EXPECT_EQ(osl::env::emulated_long_path_name((tmp / "missing").c_str(), out, MAX_PATH), 0u);
    EXPECT_EQ(osl::env::emulated_long_path_name(nullptr, out, MAX_PATH), 0u);
    // An existing name, relative to a deep working directory, whose full form is longer
    // than 259 bytes.
    std::string deep = tmp.path();
    // Each step adds 21 bytes, so the loop stops once the path reaches 200 bytes.
    while (deep.size() < 200) {
        deep += "\\" + std::string(20, 'd');
        ASSERT_TRUE(::CreateDirectoryA(deep.c_str(), nullptr)) << ::GetLastError();
    }
    // The name is sized so that directory, separator and name come to MAX_PATH + 1 bytes. For a
    // 205-byte directory the name is 55 bytes and the full form 261.
    const std::string name(MAX_PATH - deep.size(), 'f');
    ASSERT_TRUE(lwtest::TempDir::write(deep + "\\" + name));
    char saved[MAX_PATH];
    ASSERT_GT(::GetCurrentDirectoryA(MAX_PATH, saved), 0u);
    // The working directory is changed so the bare name resolves, and restored before any
    // assertion can end the test.
    ASSERT_TRUE(::SetCurrentDirectoryA(deep.c_str()));
    const DWORD attributes = ::GetFileAttributesA(name.c_str());
    const DWORD n = osl::env::emulated_long_path_name(name.c_str(), out, MAX_PATH);
    ::SetCurrentDirectoryA(saved);
    // The file is reachable by its relative name, yet the emulation must give 0.
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(n, 0u);
}

TEST_F(LongPath, BindingKeepsTheSystemCallUnlessItIsNotImplemented)
{
    char out[MAX_PATH];
    DWORD result = 0;

    g_fake_calls = 0;
    // bind_long_path returns the function to use from then on and puts the first call's answer in
    // result. Here the fake is called once, then the emulation answers.
    EXPECT_EQ(osl::env::bind_long_path(&not_implemented, short_dir.c_str(), out, MAX_PATH, &result),
              &osl::env::emulated_long_path_name);
    EXPECT_EQ(g_fake_calls, 1u);
    EXPECT_GT(result, 0u);  // the first call is answered by the emulation

    // With no function found at all, the emulation is chosen too.
    EXPECT_EQ(osl::env::bind_long_path(nullptr, short_dir.c_str(), out, MAX_PATH, &result),
              &osl::env::emulated_long_path_name);
    EXPECT_GT(result, 0u);

    // Any other failure means the call exists: it is kept, and its answer stands.
    EXPECT_EQ(osl::env::bind_long_path(&not_found, short_dir.c_str(), out, MAX_PATH, &result),
              &not_found);
    EXPECT_EQ(result, 0u);

    // The real function is kept and its answer matches the reference.
    const LongPathFn real = &::GetLongPathNameA;
    EXPECT_EQ(osl::env::bind_long_path(real, short_dir.c_str(), out, MAX_PATH, &result), real);
    EXPECT_EQ(std::string(out), system_long(short_dir));
}

TEST_F(LongPath, ProcessWideConversionAndModuleDir)
{
    char out[MAX_PATH];
    const DWORD n = osl::env::long_path_name(short_dir.c_str(), out, MAX_PATH);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(std::string(out), system_long(short_dir));

    char dir[OS_PATH_SIZE];
    ASSERT_EQ(os_get_my_module_dir_name(nullptr, dir, sizeof dir), 0);
    char long_form[OS_PATH_SIZE];
    // A null output buffer gives -1.
    ASSERT_EQ(os_get_my_module_long_dir_name(nullptr, long_form), 0);
    EXPECT_EQ(std::string(long_form), system_long(dir));
    EXPECT_EQ(os_get_my_module_long_dir_name(nullptr, nullptr), -1);
}

} // namespace
