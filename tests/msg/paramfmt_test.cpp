#include "os/core/os_layer.h"
#include "os/core/win32.h"

#include "lwtest.h"
#include "msg/msgtest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string fmt(const char *format, int limit, ...)
{
    char out[512];
    std::memset(out, 'Z', sizeof out);
    va_list args;
    va_start(args, limit);
    const int n = os_vFormatParameterizedString(format, out, args, limit);
    va_end(args);
    EXPECT_EQ(n, static_cast<int>(std::strlen(out)));
    return out;
}

TEST(ParamFormat, StringsInNumberOrder)
{
    EXPECT_EQ(fmt("%2 before %1", 100, "a", "b"), "b before a");
    EXPECT_EQ(fmt("%1 and %1", 100, "x"), "x and x");
    EXPECT_EQ(fmt("[%_1_s]", 100, "s"), "[s]");
    EXPECT_EQ(fmt("%12", 100, "one"), "one2");
}

TEST(ParamFormat, NumbersAndCharacters)
{
    EXPECT_EQ(fmt("%_1_ld items, %_2_.2f%%", 100, 42L, 0.5), "42 items, 0.50%");
    EXPECT_EQ(fmt("%_1_c", 100, 65), "A");
    EXPECT_EQ(fmt("%_1_f|%_2_ld", 100, -1.25, -7L), "-1.250000|-7");
    EXPECT_EQ(fmt("%_1_ldx", 100, 3L), "3x");   // text after the type code is plain text
    EXPECT_EQ(fmt("%_1_.0f", 100, 2.4), "2");
    EXPECT_EQ(fmt("%_1_.2f %_1_.4f", 100, 1.5), "1.5000 1.5000");   // the last reference decides
    // The character 0 is an empty text: it ends nothing that follows it.
    EXPECT_EQ(fmt("a%_1_cb", 100, 0), "ab");
}

TEST(ParamFormat, PlaceholdersForUnusableParameters)
{
    EXPECT_EQ(fmt("<%1>", 100, static_cast<const char *>(nullptr)), "<[Param not passed in call]>");
    // A pointer to memory that is not mapped.
    const char *unmapped = reinterpret_cast<const char *>(0x10);
    EXPECT_EQ(fmt("<%1>", 100, unmapped), "<[Param inaccessible]>");
    EXPECT_EQ(fmt("<%0>", 100), "<[Invalid parameter reference]>");
    EXPECT_EQ(fmt("%%1", 100), "%1");
}

// The last bytes of a committed page, with no terminator before the page that follows.
TEST(ParamFormat, StringRunningIntoUnmappedMemory)
{
    SYSTEM_INFO si;
    ::GetSystemInfo(&si);
    char *base = static_cast<char *>(::VirtualAlloc(nullptr, 2 * si.dwPageSize,
                                                    MEM_RESERVE, PAGE_NOACCESS));
    ASSERT_NE(base, nullptr);
    ASSERT_NE(::VirtualAlloc(base, si.dwPageSize, MEM_COMMIT, PAGE_READWRITE), nullptr);
    char *tail = base + si.dwPageSize - 4;
    std::memcpy(tail, "abcd", 4);
    EXPECT_EQ(fmt("<%1>", 100, tail), "<[Param not null-terminated]>");
    ::VirtualFree(base, 0, MEM_RELEASE);
}

TEST(ParamFormat, Limits)
{
    EXPECT_EQ(fmt("abc%1", 5, "defg"), "abcde");
    EXPECT_EQ(fmt("abc%1", 0, "defg"), "");
    EXPECT_EQ(fmt("abc%1xyz", 7, "defg"), "abcdefg");
    EXPECT_EQ(fmt("abc", 3), "abc");
}

struct RejectCase {
    const char *name;
    const char *format;
    const char *text;
};

const RejectCase kRejectCases[] = {
    {"LonePercentAtEnd", "abc%", "[Unsupported parameter type: %"},
    {"UnknownLetter", "a %x b", "[Unsupported parameter type: %x]"},
    {"UnderscoreWithoutDigit", "%_x", "[Unsupported parameter type: %_x]"},
    {"UnknownTypeCode", "a %_1_q rest", "[Unsupported parameter type: %_1_q rest]"},
    {"UnderscoreDigitNoCode", "%_1", "[Unsupported parameter type: %_1]"},
    {"SkippedParameter", "%1 %3", "[Parameter 2 not referenced]"},
    {"ConflictingTypes", "%_1_ld %1", "[Conflicting references to parameter 1]"},
    {"UnsupportedAfterConflict", "%_1_ld %1 %d", "[Unsupported parameter type: %d]"},
};

class ParamFormatReject : public testing::TestWithParam<RejectCase> {};

// Rejected before any argument is read: no arguments are passed at all.
TEST_P(ParamFormatReject, GivesErrorText)
{
    const RejectCase &c = GetParam();
    EXPECT_EQ(fmt(c.format, 200), c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParamFormatReject, testing::ValuesIn(kRejectCases),
                         [](const testing::TestParamInfo<RejectCase> &i) { return std::string(i.param.name); });

// The record reads the argument list of this frame, so everything happens inside it.
std::string length_then_format(const char *format, int *length, ...)
{
    va_list args;
    va_start(args, length);
    string_params *rec = os_InitStringParams(args);
    EXPECT_NE(rec, nullptr);
    char out[256] = "";
    EXPECT_EQ(os_ftGetMessageLength(format, rec, length), OS_RC_SUCCESS);
    EXPECT_EQ(os_FormatString(format, out, rec, static_cast<unsigned>(*length) + 1), OS_RC_SUCCESS);
    va_end(args);
    return out;
}

// The length pass and the output pass share one fetch; an escape makes the length one more.
TEST(ParamRecord, LengthThenFormat)
{
    int length = 0;
    EXPECT_EQ(length_then_format("hello %1\\n%_2_ld%%", &length, "world", 12L), "hello world\n12%");
    EXPECT_EQ(length, 16);   // the text is 15 bytes
    EXPECT_EQ(length_then_format("%0|%_1_c", &length, 'q'), "[Invalid parameter reference]|q");
    EXPECT_EQ(length, 31);
}

string_params *make_empty_record(int dummy, ...)
{
    va_list args;
    va_start(args, dummy);
    string_params *rec = os_InitStringParams(args);
    va_end(args);
    return rec;   // takes no arguments, so the list is never read
}

// A record fetched for one format, then measured and formatted with another: an
// unsupported reference there stays as written (the length pass once never ended on it).
TEST(ParamRecord, LaterFormatWithUnsupportedReference)
{
    string_params *rec = make_empty_record(0);
    int length = 0;
    EXPECT_EQ(os_ftGetMessageLength("plain", rec, &length), OS_RC_SUCCESS);
    EXPECT_EQ(length, 5);
    EXPECT_EQ(os_ftGetMessageLength("a%db", rec, &length), OS_RC_SUCCESS);
    EXPECT_EQ(length, 4);
    char out[16] = "";
    EXPECT_EQ(os_FormatString("a%db", out, rec, sizeof out - 1), OS_RC_SUCCESS);
    EXPECT_STREQ(out, "a%db");
}

TEST(ParamRecord, RejectsNullsAndBadReferences)
{
    int length = 0;
    string_params *rec = make_empty_record(0);
    EXPECT_EQ(os_ftGetMessageLength(nullptr, rec, &length), OS_RC_INVALID_ARG);
    EXPECT_EQ(os_ftGetMessageLength("x", nullptr, &length), OS_RC_INVALID_ARG);
    EXPECT_EQ(os_ftGetMessageLength("x", rec, nullptr), OS_RC_INVALID_ARG);
    EXPECT_EQ(os_ftGetMessageLength("%d", rec, &length), OS_RC_BAD_PARAM_REF);
    char out[64];
    EXPECT_EQ(os_FormatString("%d", out, rec, sizeof out - 1), OS_RC_BAD_PARAM_REF);
    EXPECT_STREQ(out, "[Unsupported parameter type: %d]");
}

TEST(ParamFormat, NullFormatLeavesBufferAlone)
{
    char out[8] = "keep";
    EXPECT_EQ(os_FormatParameterizedString(nullptr, out, 7), 0);
    EXPECT_STREQ(out, "keep");
    EXPECT_EQ(os_FormatParameterizedString("%1!", out, 7, "hi"), 3);
    EXPECT_STREQ(out, "hi!");
}

// A double-byte character whose trail byte is a backslash passes whole: "\x95\x5C" "n" is a
// character and the letter n, not an escape.
TEST(ParamFormatDbcs, DoubleByteTextAroundReferences)
{
    LW_REQUIRE_DBCS();
    if (lwtest::system_acp() != 932)
        GTEST_SKIP() << "needs code page 932";
    EXPECT_EQ(fmt("\x95\x5C" "n%1\x95\x5C", 100, "\x83\x41"), "\x95\x5C" "n\x83\x41\x95\x5C");
    // A limit inside a double-byte character cuts before it, never through it.
    EXPECT_EQ(fmt("ab\x95\x5C" "%1", 3, "x"), "ab");
}

TEST(LoadParameterizedString, FormatsAStringResource)
{
    char out[128];
    const HINSTANCE self = ::GetModuleHandleA(nullptr);
    EXPECT_EQ(LoadParameterizedString(self, LW_IDS_GREETING, out, 127, "Ann", 3L), 35);
    EXPECT_STREQ(out, "Hello Ann, you have 3 new messages\n");
    EXPECT_EQ(LoadParameterizedString(self, LW_IDS_PLAIN, out, 5), 5);
    EXPECT_STREQ(out, "no pa");
    EXPECT_EQ(LoadParameterizedString(self, LW_IDS_MISSING, out, 127), 0);
    EXPECT_STREQ(out, "");
}

// ---- caller-array family ----------------------------------------------------------------

struct Arrays {
    char *values[9] = {};
    short lengths[9] = {};
    int count = -1;
};

int32_t start(Arrays &a, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const int32_t rc = os_StartFormatString(format, args, a.values, a.lengths, &a.count);
    va_end(args);
    return rc;   // numbers point into this frame: callers look only at strings and counts
}

std::string run_three_steps(const char *format, ...)
{
    Arrays a;
    va_list args;
    va_start(args, format);
    // The values point into this argument list, so all three steps run inside this frame.
    EXPECT_EQ(os_StartFormatString(format, args, a.values, a.lengths, &a.count), OS_RC_SUCCESS);
    char numbers[256];
    const int n = os_FormatParamsAndCalculateMessageLength(format, numbers, a.values, a.lengths);
    std::string out(static_cast<size_t>(n) + 1, 'Z');
    EXPECT_EQ(os_FinishFormatString(format, a.values, a.lengths, &out[0]), OS_RC_SUCCESS);
    va_end(args);
    // Exact without escapes; each escape the decoding shortens adds one.
    EXPECT_LE(std::strlen(out.c_str()), static_cast<size_t>(n));
    out.resize(std::strlen(out.c_str()));
    return out;
}

void check_start(int dummy, ...)
{
    va_list args;
    va_start(args, dummy);
    Arrays a;
    ASSERT_EQ(os_StartFormatString("%2 %_1_ld %_3_c %_4_f", args, a.values, a.lengths, &a.count),
              OS_RC_SUCCESS);
    EXPECT_EQ(a.count, 4);
    EXPECT_EQ(a.lengths[0], 4);
    EXPECT_EQ(*reinterpret_cast<long *>(a.values[0]), 7L);
    EXPECT_STREQ(a.values[1], "two");
    EXPECT_EQ(a.lengths[1], 4);
    EXPECT_EQ(a.lengths[2], 1);
    EXPECT_EQ(a.values[2][0], 'B');
    EXPECT_EQ(a.lengths[3], 8);
    EXPECT_EQ(*reinterpret_cast<double *>(a.values[3]), 1.5);
    va_end(args);
}

TEST(CallerArrays, StartFetchesByKind)
{
    check_start(0, 7L, "two", 66, 1.5);
    Arrays nulls;
    ASSERT_EQ(start(nulls, "%1", static_cast<const char *>(nullptr)), OS_RC_SUCCESS);
    EXPECT_STREQ(nulls.values[0], "[Param not passed in call]");
    EXPECT_EQ(nulls.lengths[0], 27);
}

TEST(CallerArrays, ThreeStepsGiveTheText)
{
    EXPECT_EQ(run_three_steps("%2-%1 %_3_ld%% %_4_.1f %_3_ld", "a", "bc", 42L, 2.3),
              "bc-a 42% 2.3 42");
    EXPECT_EQ(run_three_steps("tab\\there %_1_c", 'z'), "tab\there z");
    EXPECT_EQ(run_three_steps("none"), "none");
    // A number is converted at its first reference, by that reference's decimals.
    EXPECT_EQ(run_three_steps("%_1_.2f %_1_.4f", 1.5), "1.50 1.50");
    // Longer than a 16-bit size entry can say: the length still counts all of it.
    const std::string big(40000, 'b');
    EXPECT_EQ(run_three_steps("<%1>", big.c_str()), "<" + big + ">");
}

TEST(CallerArrays, RejectsMalformedReferences)
{
    for (const char *format : {"%d", "%0", "%1 %3", "%_1_q", "50%"}) {
        SCOPED_TRACE(format);
        Arrays a;
        EXPECT_EQ(start(a, format), OS_RC_MALFORMED);
        char numbers[16];
        EXPECT_EQ(os_FormatParamsAndCalculateMessageLength(format, numbers, a.values, a.lengths), -1);
        char out[16];
        EXPECT_EQ(os_FinishFormatString(format, a.values, a.lengths, out), OS_RC_MALFORMED);
    }
}

} // namespace
