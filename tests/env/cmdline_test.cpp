/*
 * Checks the layer's splitting of a command line into an argument vector, and a few small
 * wrappers. Every case goes through split, which calls os_convert_cmdline_to_argv, checks that
 * slot 0 is the module's path and that the vector ends in a null, copies the rest and frees the
 * vector with os_free_cmdline_argc_argv. A table of lines drives the parameterized suite, while
 * single tests cover the argument limit, very long arguments, null outputs, double-byte characters
 * ending in a backslash byte, and agreement with CommandLineToArgvW. The CmdLine fixture sets the
 * system's locale once per suite, before any of its tests runs.
 */
#include "os/core/os_layer.h"
#include "os/core/win32.h"

#include "lwtest.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

// The argument vector of line after slot 0, or the failure code.
struct Split {
    // The conversion's return code; when it is not success, args stays empty.
    int32_t rc;
    Args args;
};

// Gives the path expected in slot 0 of every converted vector.
std::string module_path()
{
    char path[OS_PATH_SIZE];
    os_get_module_file_name(path, 1);
    return path;
}

Split split(const char *line)
{
    // Both outputs start out as junk, so a failure that left them untouched is caught by the
    // checks that they become 0 and null.
    unsigned argc = 12345;
    char **argv = reinterpret_cast<char **>(1);
    Split s{os_convert_cmdline_to_argv(line, &argc, &argv), {}};
    if (s.rc != OS_RC_SUCCESS) {
        EXPECT_EQ(argc, 0u);
        EXPECT_EQ(argv, nullptr);
        return s;
    }
    // Slot 0 is present even for a null, empty or blank line, so those cases give argc 1 and an
    // empty args.
    EXPECT_GE(argc, 1u);
    EXPECT_EQ(std::string(argv[0]), module_path());
    for (unsigned i = 1; i < argc; ++i)
        s.args.push_back(argv[i]);
    EXPECT_EQ(argv[argc], nullptr);
    // The free function takes the count as a pointer to int, so the unsigned count is copied
    // first.
    int n = static_cast<int>(argc);
    os_free_cmdline_argc_argv(&n, &argv);
    return s;
}

// The walk by characters needs the layer's character state of the system's code page.
class CmdLine : public testing::Test {
protected:
    // An empty locale name selects the system's own, which the walk by characters needs.
    static void SetUpTestSuite() { ASSERT_NE(os_setlocale(LC_ALL, ""), nullptr); }
};

struct LineCase {
    const char *name;
    const char *line;
    int32_t rc;
    Args args;
};

// Runs of blanks, tabs and newlines separate tokens, and trailing ones add nothing. A quote must
// enclose a whole token: a quote inside a token, text or a quote right after a closing quote, or a
// quote left open gives OS_RC_BAD_QUOTE. A backslash escapes nothing, so "C:\dir\" followed by a
// quote ends the quoted token after the backslash.
const LineCase kLineCases[] = {
    {"Null", nullptr, OS_RC_SUCCESS, {}},
    {"Empty", "", OS_RC_SUCCESS, {}},
    {"OnlySpaces", "   ", OS_RC_SUCCESS, {}},
    {"RunsOfSpaces", "  a  b ", OS_RC_SUCCESS, {"a", "b"}},
    {"TabsAndNewlines", "a\tb\nc", OS_RC_SUCCESS, {"a", "b", "c"}},
    {"QuotedSpace", "\"a b\" c", OS_RC_SUCCESS, {"a b", "c"}},
    {"EmptyQuoted", "\"\"", OS_RC_SUCCESS, {""}},
    {"EmptyQuotedBetween", "a \"\" b", OS_RC_SUCCESS, {"a", "", "b"}},
    {"QuotedPair", "\"a\" \"b\"", OS_RC_SUCCESS, {"a", "b"}},
    {"WindowsPath", "C:\\dir\\sub\\ \\\\srv\\share", OS_RC_SUCCESS, {"C:\\dir\\sub\\", "\\\\srv\\share"}},
    {"BackslashBeforeClosingQuote", "\"C:\\dir\\\" x", OS_RC_SUCCESS, {"C:\\dir\\", "x"}},
    {"QuoteInsideToken", "a\"b\"", OS_RC_BAD_QUOTE, {}},
    {"TextAfterClosingQuote", "\"a\"b", OS_RC_BAD_QUOTE, {}},
    {"QuoteAfterClosingQuote", "\"a\"\"b\"", OS_RC_BAD_QUOTE, {}},
    {"Unclosed", "\"a", OS_RC_BAD_QUOTE, {}},
    {"UnclosedAfterArgs", "x y \"a b", OS_RC_BAD_QUOTE, {}},
};

// Table cases derive from CmdLine so they also run with the locale set.
class LineTable : public CmdLine, public testing::WithParamInterface<LineCase> {};

TEST_P(LineTable, Splits)
{
    const LineCase &c = GetParam();
    const Split s = split(c.line);
    EXPECT_EQ(s.rc, c.rc);
    // Arguments are compared only on success, since split leaves them empty otherwise.
    if (c.rc == OS_RC_SUCCESS) {
        EXPECT_EQ(s.args, c.args);
    }
}

// Each test is named by its case name, so names must stay unique and usable as identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, LineTable, testing::ValuesIn(kLineCases),
                         [](const testing::TestParamInfo<LineCase> &i) { return std::string(i.param.name); });

// Gives n tokens with a trailing blank; for n = 3 it gives "a0 a1 a2 ".
std::string many_args(int n)
{
    std::string line;
    for (int i = 0; i < n; ++i)
        line += "a" + std::to_string(i) + " ";
    return line;
}

TEST_F(CmdLine, ArgumentLimit)
{
    // 998 arguments plus slot 0 and the closing null make 1000 entries and still fit, while 999
    // arguments already fail.
    const Split fits = split(many_args(998).c_str());
    ASSERT_EQ(fits.rc, OS_RC_SUCCESS);
    EXPECT_EQ(fits.args.size(), 998u);
    EXPECT_EQ(fits.args.back(), "a997");
    EXPECT_EQ(split(many_args(999).c_str()).rc, OS_RC_TOO_MANY_ARGS);
    EXPECT_EQ(split(many_args(5000).c_str()).rc, OS_RC_TOO_MANY_ARGS);
}

TEST_F(CmdLine, LongArguments)
{
    // The quoted token joins two 100000-byte runs around a blank, so no fixed-size buffer can hold
    // any of the arguments.
    const std::string big(100000, 'x');
    const Split s = split(("a \"" + big + " " + big + "\" " + big).c_str());
    ASSERT_EQ(s.rc, OS_RC_SUCCESS);
    EXPECT_EQ(s.args, (Args{"a", big + " " + big, big}));
}

TEST_F(CmdLine, NullOutputs)
{
    // argc starts non-zero so the test can see it reset to 0 when argv is the null output.
    unsigned argc = 7;
    char **argv = nullptr;
    EXPECT_EQ(os_convert_cmdline_to_argv("a", nullptr, &argv), OS_RC_INVALID_ARG);
    EXPECT_EQ(argv, nullptr);
    EXPECT_EQ(os_convert_cmdline_to_argv("a", &argc, nullptr), OS_RC_INVALID_ARG);
    EXPECT_EQ(argc, 0u);
}

// Double-byte characters whose trail byte is a backslash, one per code page.
const char *trail_5c_char()
{
    switch (lwtest::system_acp()) {
    case 932: return "\x95\x5C";   // U+8868
    case 936: return "\x81\x5C";   // U+4E5D
    case 950: return "\xA4\x5C";   // U+8A31
    default: return nullptr;
    }
}

TEST_F(CmdLine, TrailByteBackslashStaysInItsCharacter)
{
    LW_REQUIRE_DBCS();
    const char *ch = trail_5c_char();
    if (ch == nullptr)
        GTEST_SKIP() << "no trail-byte case for code page " << lwtest::system_acp();
    const std::string c = ch;
    // The line holds a quoted character, the character followed by x, a quoted "a " plus the
    // character, and a path whose separators sit next to the character. Each trail byte must stay
    // part of its character.
    const std::string line = "\"" + c + "\" " + c + "x \"a " + c + "\" C:\\" + c + "\\" + c;
    const Split s = split(line.c_str());
    ASSERT_EQ(s.rc, OS_RC_SUCCESS);
    EXPECT_EQ(s.args, (Args{c, c + "x", "a " + c, "C:\\" + c + "\\" + c}));
    // A closing quote right after the character: the trail byte escapes nothing.
    EXPECT_EQ(split(("\"" + c + "\"" + c).c_str()).rc, OS_RC_BAD_QUOTE);
}

// ---- against CommandLineToArgvW, on lines where both rules give the same vector -----------

using ToArgvW = LPWSTR *(WINAPI *)(LPCWSTR, int *);

std::wstring wide(const std::string &s)
{
    // The first call asks for the length, which includes the terminator because of the -1. The
    // resize then drops that terminator.
    const int n = ::MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, &w[0], n);
    w.resize(static_cast<std::size_t>(n - 1));
    return w;
}

TEST_F(CmdLine, AgreesWithCommandLineToArgvW)
{
    // shell32 is loaded at run time and CommandLineToArgvW is looked up in it by name.
    const HMODULE shell = ::LoadLibraryA("shell32.dll");
    ASSERT_NE(shell, nullptr);
    const auto to_argv = osl::proc_cast<ToArgvW>(::GetProcAddress(shell, "CommandLineToArgvW"));
    ASSERT_NE(to_argv, nullptr);

    // Only lines without quote errors or backslash-quote sequences are used, where both sets of
    // rules give the same vector.
    std::vector<std::string> lines = {
        "a b c", "  a  b ", "a\tb", "\"a b\" c", "\"\"", "x \"\" y",
        "C:\\dir\\sub\\file.txt -o out", "\"C:\\Program Files\\app\" --flag \"two words\"",
        "\\\\srv\\share\\dir *.txt", many_args(200),
    };
    if (const char *ch = lwtest::system_is_dbcs() ? trail_5c_char() : nullptr) {
        const std::string c = ch;
        lines.push_back(c + " \"" + c + "\" \"a " + c + "\"");
        lines.push_back("C:\\" + c + "\\" + c + " " + c + c);
    }
    for (const std::string &line : lines) {
        SCOPED_TRACE(line);
        const Split ours = split(line.c_str());
        ASSERT_EQ(ours.rc, OS_RC_SUCCESS);
        // Their first entry is the program name, parsed by other rules: give them one.
        int n = 0;
        // Their result is a single block, freed with LocalFree. Their slot 0, taken by "prog", is
        // skipped when copying.
        LPWSTR *theirs = to_argv(wide("prog " + line).c_str(), &n);
        ASSERT_NE(theirs, nullptr);
        std::vector<std::wstring> expected(theirs + 1, theirs + n);
        ::LocalFree(theirs);
        std::vector<std::wstring> got;
        for (const std::string &a : ours.args)
            got.push_back(wide(a));
        EXPECT_EQ(got, expected);
    }
    ::FreeLibrary(shell);
}

// ---- the small wrappers -------------------------------------------------------------------

TEST(SmallWrappers, IntegersToText)
{
    char buf[40];
    EXPECT_STREQ(os_itoa(-255, buf, 10), "-255");
    EXPECT_STREQ(os_itoa(255, buf, 16), "ff");
    // Base 10 prints -255 with a minus sign, while -1 in base 2 comes out as 32 ones. Bases 1 and
    // 37 give an empty string, and a null buffer gives null.
    EXPECT_STREQ(os_itoa(-1, buf, 2), std::string(32, '1').c_str());
    EXPECT_STREQ(os_itoa(35, buf, 36), "z");
    EXPECT_STREQ(os_itoa(5, buf, 1), "");
    EXPECT_STREQ(os_itoa(5, buf, 37), "");
    EXPECT_EQ(os_itoa(5, nullptr, 10), nullptr);
    EXPECT_STREQ(os_ltoa(-2147483647L - 1, buf), "-2147483648");
    EXPECT_STREQ(os_ltoa(2147483647L, buf), "2147483647");
    EXPECT_EQ(os_ltoa(1, nullptr), nullptr);
}

// Timed by the performance counter: GetTickCount moves in ticks and can show 38 ms for a
// sleep of 50. The sleep itself may end up to a tick early on Windows.
TEST(SmallWrappers, Sleep)
{
    const double start = lwtest::counter_ms();
    EXPECT_EQ(os_sleep(50), OS_RC_SUCCESS);
    // The elapsed time may fall short of 50 ms by at most one timer tick.
    EXPECT_GE(lwtest::counter_ms() - start, 50 - lwtest::timer_tick_ms());
    EXPECT_EQ(os_sleep(0), OS_RC_SUCCESS);
    EXPECT_EQ(os_sleep(-5), OS_RC_SUCCESS);   // no wait at all (-1 alone is INFINITE)
}

} // namespace
