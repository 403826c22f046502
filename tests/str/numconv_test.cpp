/*
 * Tests the text-to-number converters for signed and unsigned 32- and 64-bit integers and for
 * double. Each call returns a status and writes a value. In the failures checked here, the value
 * is the preset for its type: INT32_MIN, UINT32_MAX, INT64_MAX, UINT64_MAX or -DBL_MAX. Tables
 * cover surrounding spaces, signs, length limits, overflow, and rejection of tabs, hex, inner
 * spaces and trailing junk. Double results go through bits, so a negative zero or a difference in
 * the last place shows up as a failure.
 */
#include "os/core/os_layer.h"
#include "os/core/win32.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <float.h>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kOk = OS_RC_SUCCESS;
constexpr int32_t kNaN = OS_RC_NOT_A_NUMBER;
constexpr int32_t kRange = OS_RC_OUT_OF_RANGE;

// Copies the bytes instead of comparing doubles with ==, so -0.0 and 0.0 differ; memcpy avoids the
// aliasing problem of a pointer cast.
uint64_t bits(double d)
{
    uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
}

} // namespace

// len -1 reads up to the terminator, and a positive len stops there. So "123" with 2 gives 12, "12
// x" with 3 sees "12 " and accepts it, and len 0 leaves nothing, which is not a number.
TEST(ConvertToLong, Cases)
{
    struct Case {
        const char *text;
        int len;
        int32_t rc;
        int32_t value;   // also the preset failure value on failure
    };
    // Overflow outranks bad syntax: "99999999999x" is out of range even though it ends in a
    // letter. Only the space character counts as blank, so a tab on either side makes the text not
    // a number, as does "0x10".
    static const Case kCases[] = {
        {"  -2147483648  ", -1, kOk, INT32_MIN},
        {"2147483647", -1, kOk, INT32_MAX},
        {"2147483648", -1, kRange, INT32_MIN},
        {"-2147483649", -1, kRange, INT32_MIN},
        {"4294967296", -1, kRange, INT32_MIN},
        {"99999999999x", -1, kRange, INT32_MIN},
        {"+12", -1, kOk, 12},
        {"-0", -1, kOk, 0},
        {"007", -1, kOk, 7},
        {"- 12", -1, kNaN, INT32_MIN},
        {"12 34", -1, kNaN, INT32_MIN},
        {"12x", -1, kNaN, INT32_MIN},
        {"", -1, kNaN, INT32_MIN},
        {"   ", -1, kNaN, INT32_MIN},
        {"-", -1, kNaN, INT32_MIN},
        {"+ ", -1, kNaN, INT32_MIN},
        {"0x10", -1, kNaN, INT32_MIN},
        {"\t5", -1, kNaN, INT32_MIN},
        {"5\t", -1, kNaN, INT32_MIN},
        {"123", 2, kOk, 12},
        {"123", 0, kNaN, INT32_MIN},
        {"12 x", 3, kOk, 12},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(std::string("'") + c.text + "' len " + std::to_string(c.len));
        // 42 is neither a result nor a failure value, so each row proves the value was written.
        int32_t v = 42;
        EXPECT_EQ(os_convert_to_long(c.text, c.len, &v), c.rc);
        EXPECT_EQ(v, c.value);
    }
    // A terminator inside len is a non-space.
    const char twelve[] = {'1', '2', '\0', ' '};
    int32_t v = 0;
    // Here len 4 reaches past the '\0' to the space, so the result is not a number instead of 12.
    EXPECT_EQ(os_convert_to_long(twelve, 4, &v), kNaN);
}

TEST(ConvertToUnsigned, LongAndInt64)
{
    uint32_t u = 0;
    // Unsigned conversion rejects any minus sign, even "-0", yet accepts a plus sign with spaces
    // around it.
    EXPECT_EQ(os_convert_to_unsigned_long("-1", -1, &u), kNaN);
    // The rejected "-1" still stores the unsigned failure value.
    EXPECT_EQ(u, UINT32_MAX);
    EXPECT_EQ(os_convert_to_unsigned_long("4294967295", -1, &u), kOk);
    EXPECT_EQ(u, UINT32_MAX);
    EXPECT_EQ(os_convert_to_unsigned_long("4294967296", -1, &u), kRange);
    EXPECT_EQ(os_convert_to_unsigned_long(" +7 ", -1, &u), kOk);
    EXPECT_EQ(u, 7u);
    EXPECT_EQ(os_convert_to_unsigned_long("-0", -1, &u), kNaN);

    uint64_t q = 0;
    EXPECT_EQ(os_convert_to_unsigned_int64_t("18446744073709551615", -1, &q), kOk);
    EXPECT_EQ(q, UINT64_MAX);
    EXPECT_EQ(os_convert_to_unsigned_int64_t("18446744073709551616", -1, &q), kRange);
    // Overflow stores UINT64_MAX, the same as the largest valid value, so only the status tells
    // them apart.
    EXPECT_EQ(q, UINT64_MAX);
    // 2^32 fits the 64-bit form although it overflows the 32-bit one.
    EXPECT_EQ(os_convert_to_unsigned_int64_t("4294967296", -1, &q), kOk);
    EXPECT_EQ(q, 4294967296u);
    EXPECT_EQ(os_convert_to_unsigned_int64_t("-5", -1, &q), kNaN);
}

// Null text is not a number (the result still gets its failure value); a null result
// pointer has nowhere to go.
TEST(Convert, NullArguments)
{
    int32_t l = 0;
    uint32_t ul = 0;
    int64_t q = 0;
    uint64_t uq = 0;
    double d = 0;
    EXPECT_EQ(os_convert_to_long(nullptr, -1, &l), kNaN);
    EXPECT_EQ(l, INT32_MIN);
    EXPECT_EQ(os_convert_to_unsigned_long(nullptr, -1, &ul), kNaN);
    EXPECT_EQ(ul, UINT32_MAX);
    EXPECT_EQ(os_convert_to_int64_t(nullptr, -1, &q), kNaN);
    EXPECT_EQ(q, INT64_MAX);
    EXPECT_EQ(os_convert_to_unsigned_int64_t(nullptr, -1, &uq), kNaN);
    EXPECT_EQ(uq, UINT64_MAX);
    EXPECT_EQ(os_convert_to_double(nullptr, -1, &d), kNaN);
    EXPECT_EQ(bits(d), bits(-DBL_MAX));

    // A null result pointer changes the status to invalid argument, unlike null text, which is
    // merely not a number.
    EXPECT_EQ(os_convert_to_long("1", -1, nullptr), OS_RC_INVALID_ARG);
    EXPECT_EQ(os_convert_to_unsigned_long("1", -1, nullptr), OS_RC_INVALID_ARG);
    EXPECT_EQ(os_convert_to_int64_t("1", -1, nullptr), OS_RC_INVALID_ARG);
    EXPECT_EQ(os_convert_to_unsigned_int64_t("1", -1, nullptr), OS_RC_INVALID_ARG);
    EXPECT_EQ(os_convert_to_double("1", -1, nullptr), OS_RC_INVALID_ARG);
}

// For 64-bit signed values the failure value is INT64_MAX, not INT64_MIN as for 32 bits. The value
// -4294967296 checks magnitudes beyond 32 bits.
TEST(ConvertToInt64, Cases)
{
    struct Case {
        const char *text;
        int32_t rc;
        int64_t value;
    };
    static const Case kCases[] = {
        {"-9223372036854775808", kOk, INT64_MIN},
        {"9223372036854775807", kOk, INT64_MAX},
        {"-9223372036854775809", kRange, INT64_MAX},
        {"9223372036854775808", kRange, INT64_MAX},
        {"-4294967296", kOk, -4294967296LL},
        {"1 2", kNaN, INT64_MAX},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.text);
        int64_t v = 0;
        EXPECT_EQ(os_convert_to_int64_t(c.text, -1, &v), c.rc);
        EXPECT_EQ(v, c.value);
    }
}

TEST(ConvertToDouble, BitExact)
{
    struct Case {
        const char *text;
        int32_t rc;
        double value;   // compared bit for bit
    };
    const double kFail = -DBL_MAX;
    // Both '.' and ',' act as the decimal point, so "1,000" reads as 1.0. "-0" gives +0.0, while
    // "-1e-400" underflows to -0.0. Digits are accumulated one by one, so "0.3" comes out as
    // 0.30000000000000004, one unit above the nearest double. A zero mantissa ignores a huge
    // exponent, but a nonzero one is out of range.
    const Case cases[] = {
        {"0.3", kOk, 0.30000000000000004},
        {"1,5", kOk, 1.5},
        {"1,000", kOk, 1.0},
        {"1.5e3", kOk, 1500.0},
        {"2.5E-3", kOk, 0.0025},
        {"  -12.25  ", kOk, -12.25},
        {"+5.", kOk, 5.0},
        {".5", kOk, 0.5},
        {",5", kOk, 0.5},
        {"-0", kOk, 0.0},
        {"-0.0e5", kOk, 0.0},
        {"0e99999999999", kOk, 0.0},
        {"1e-400", kOk, 0.0},
        {"-1e-400", kOk, -0.0},
        // Digit by digit, then 308 multiplications: six units below DBL_MAX, not DBL_MAX.
        {"1.7976931348623157e308", kOk, 1.7976931348623145e308},
        {"1.8e308", kRange, kFail},
        {"1e309", kRange, kFail},
        {"-1e309", kRange, kFail},
        {"1e99999999999", kRange, kFail},
        {"1e99999999999x", kRange, kFail},
        {"1e", kNaN, kFail},
        {"1e+", kNaN, kFail},
        {"1 e3", kNaN, kFail},
        {"1e3 x", kNaN, kFail},
        {".", kNaN, kFail},
        {"e5", kNaN, kFail},
        {"-", kNaN, kFail},
        {"", kNaN, kFail},
        {"   ", kNaN, kFail},
        {"1.2.3", kNaN, kFail},
        {"inf", kNaN, kFail},
        {"0x1p3", kNaN, kFail},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // 42.0 shows whether the call wrote a value at all.
        double v = 42.0;
        EXPECT_EQ(os_convert_to_double(c.text, -1, &v), c.rc);
        EXPECT_EQ(bits(v), bits(c.value)) << v;
    }
    // Digits that overflow without any exponent.
    const std::string huge(400, '9');
    double v = 0;
    // 400 nines pass DBL_MAX before any exponent is read, so this is a range failure with the
    // preset value.
    EXPECT_EQ(os_convert_to_double(huge.c_str(), -1, &v), kRange);
    EXPECT_EQ(bits(v), bits(kFail));
    // len 3 cuts "2.5xyz" to "2.5", so the letters are never seen.
    EXPECT_EQ(os_convert_to_double("2.5xyz", 3, &v), kOk);
    EXPECT_EQ(v, 2.5);
}

// Digits that overflowed stay infinite through any number of divisions: the answer comes at
// once, not after 2^32 steps. Those steps take seconds per call on any machine, so a hundred
// calls would outlast the program's timeout (LW_TEST_TIMEOUT): no clock is read here, and a
// loaded machine cannot fail the case.
TEST(ConvertToDouble, InfiniteMantissaFailsAtOnce)
{
    const std::string text = std::string(400, '9') + "e-4294967295";
    for (int i = 0; i < 100; ++i) {
        double v = 0;
        // ASSERT stops at the first wrong iteration instead of piling up a hundred reports.
        ASSERT_EQ(os_convert_to_double(text.c_str(), -1, &v), kRange);
        ASSERT_EQ(bits(v), bits(-DBL_MAX));
    }
}

// The host program's x87 precision must not change the result: the steps round to double.
TEST(ConvertToDouble, IndependentOfCallersX87Precision)
{
    // _controlfp(0, 0) only reads the control word. It is restored before any EXPECT, so a failed
    // check cannot leave 24-bit precision in place for later tests.
    const unsigned saved = _controlfp(0, 0);
    // _PC_24 makes x87 arithmetic round to single precision, so any step left at the caller's
    // precision would show in the bits of 0.3 or in the sign of the zero.
    _controlfp(_PC_24, _MCW_PC);
    double v = 0;
    const int32_t rc = os_convert_to_double("0.3", -1, &v);
    double tiny = 0;
    // Its status is not checked; only the sign of the zero it yields matters here.
    os_convert_to_double("-1e-400", -1, &tiny);
    _controlfp(saved, _MCW_PC);
    EXPECT_EQ(rc, kOk);
    EXPECT_EQ(bits(v), bits(0.30000000000000004));
    EXPECT_EQ(bits(tiny), bits(-0.0));
}
