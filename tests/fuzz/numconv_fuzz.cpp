// The number conversions against a model of their strict syntax: counted texts (the
// terminator inside the count is an ordinary non-space), the failure value preset, overflow
// reported before a syntax error that follows it, and the double evaluated step by step.
#include "fuzz.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <type_traits>

namespace {

// Each seed sits at an edge: the limits of the 32- and 64-bit signed and unsigned types and one
// past them, signs and spaces with no digits after them, both decimal separators, and exponents
// that underflow, overflow or pass 32 bits.
const fuzz::Grammar kNumbers{
    {"0", "  -2147483648  ", "2147483648", "4294967295", "+12", "- 12", "12 34", "", "   ", "0x10",
     "\t5", "18446744073709551615", "-9223372036854775809", "1,5", "1.5e3", "2.5E-3", "-0", "1e",
     "1e+", "1e309", "0e99999999999", "-1e-400", ".5", "5.", "1e4294967296", "9e-99999"},
    {"0", "9", "99999", "-", "+", " ", ".", ",", "e", "E", "e-", "e+", "00000", "4294967295",
     "18446744073709551615", "9223372036854775808"},
};

// The model's verdict on an integer text: the result code and, on success, the unsigned magnitude
// and the sign, which the caller then fits into its own type.
struct IntOutcome {
    int32_t rc;
    uint64_t magnitude;
    bool negative;
};

// Steps of the integer syntax with an accumulator of max_magnitude.
IntOutcome parse_int(const std::string &t, bool allow_minus, uint64_t max_magnitude)
{
    size_t i = 0;
    const size_t n = t.size();
    while (i < n && t[i] == ' ')
        ++i;
    if (i == n)
        return {OS_RC_NOT_A_NUMBER, 0, false};
    bool negative = false;
    if (t[i] == '+' || (allow_minus && t[i] == '-')) {
        negative = t[i] == '-';
        // A sign with nothing after it fails here. "- 12" gets past this point, finds no digits at
        // the space, and then fails in the trailing loop at the '1'.
        if (++i == n)
            return {OS_RC_NOT_A_NUMBER, 0, false};
    }
    uint64_t m = 0;
    size_t digits = 0;
    for (; i < n && t[i] >= '0' && t[i] <= '9'; ++i, ++digits) {
        const unsigned d = static_cast<unsigned>(t[i] - '0');
        // The test holds m * 10 + d within max_magnitude without overflowing. With max 4294967295
        // and m = 429496729: d = 5 gives (4294967290) / 10 = 429496729, not above m, so it is
        // accepted; d = 6 gives 429496728, below m, so it is out of range before any later text is
        // read.
        if (m > (max_magnitude - d) / 10)
            return {OS_RC_OUT_OF_RANGE, 0, false};
        m = m * 10 + d;
    }
    // Only spaces may follow the digits: "12 34" fails at the '3'.
    for (; i < n; ++i)
        if (t[i] != ' ')
            return {OS_RC_NOT_A_NUMBER, 0, false};
    // "+ " passes the sign check, has no digits and trailing spaces only, so it fails here.
    if (digits == 0)
        return {OS_RC_NOT_A_NUMBER, 0, false};
    return {OS_RC_SUCCESS, m, negative};
}

template <class S>
void check_signed(const std::string &t, const char *text, int len,
                  int32_t (*fn)(const char *, int, S *), S failure)
{
    using U = typename std::make_unsigned<S>::type;
    // The accumulator's limit is the unsigned type's maximum, so "2147483648" yields a magnitude
    // for int32 and the sign decides below whether it fits.
    const IntOutcome o = parse_int(t, true, static_cast<U>(-1));
    int32_t want = o.rc;
    S value = failure;
    if (want == OS_RC_SUCCESS) {
        const uint64_t max = static_cast<uint64_t>(std::numeric_limits<S>::max());
        // A negative value may reach one past the positive maximum: "-2147483648" has magnitude
        // max + 1 and maps to INT32_MIN, while "2147483648" is out of range.
        if (o.magnitude <= max)
            value = o.negative ? static_cast<S>(-static_cast<S>(o.magnitude)) : static_cast<S>(o.magnitude);
        else if (o.negative && o.magnitude == max + 1)
            value = std::numeric_limits<S>::min();
        else
            want = OS_RC_OUT_OF_RANGE;
    }
    // Preset to 0, so a failure value found in got must have been written by fn.
    S got = 0;
    ASSERT_EQ(fn(text, len, &got), want);
    // On any failure the conversion must leave the failure value the caller passes: INT32_MIN for
    // the 32-bit form, INT64_MAX for the 64-bit one.
    ASSERT_EQ(got, want == OS_RC_SUCCESS ? value : failure);
}

template <class U>
void check_unsigned(const std::string &t, const char *text, int len, int32_t (*fn)(const char *, int, U *))
{
    // No minus is allowed, so "-0" is not a number. The expected failure value is the all-ones
    // value of U.
    const IntOutcome o = parse_int(t, false, static_cast<U>(-1));
    U got = 0;
    ASSERT_EQ(fn(text, len, &got), o.rc);
    ASSERT_EQ(got, o.rc == OS_RC_SUCCESS ? static_cast<U>(o.magnitude) : static_cast<U>(-1));
}

// The evaluation in double precision, in the order of the rule.
int32_t parse_double(const std::string &t, double *out, bool *either_rc)
{
    *either_rc = false;
    size_t i = 0;
    const size_t n = t.size();
    auto digit = [&](size_t k) { return k < n && t[k] >= '0' && t[k] <= '9'; };
    while (i < n && t[i] == ' ')
        ++i;
    if (i == n)
        return OS_RC_NOT_A_NUMBER;
    bool negative = false;
    if (t[i] == '+' || t[i] == '-') {
        negative = t[i] == '-';
        if (++i == n)
            return OS_RC_NOT_A_NUMBER;
    }
    // volatile makes each step a stored double, so every multiply and add is rounded before the
    // next, as the rule evaluates it.
    volatile double v = 0.0;
    size_t mantissa_digits = 0;
    for (; digit(i); ++i, ++mantissa_digits)
        v = v * 10.0 + (t[i] - '0');
    // Either '.' or ',' starts the fraction, so "1,5" gives 1.5. Fraction digits count as mantissa
    // digits, so ".5" is a number, and "5." is one too.
    if (i < n && (t[i] == '.' || t[i] == ',')) {
        ++i;
        volatile double scale = 1.0;
        for (; digit(i); ++i, ++mantissa_digits) {
            // Each fraction digit is scaled by a power of ten built by repeated division: "2.5"
            // gives 2 + 5 * 0.1.
            scale = scale / 10.0;
            v = v + (t[i] - '0') * scale;
        }
    }
    bool exp_negative = false;
    uint64_t exp = 0;
    bool exponent = false;
    size_t exp_digits = 0;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        exponent = true;
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-'))
            exp_negative = t[i++] == '-';
        for (; digit(i); ++i, ++exp_digits) {
            // With a zero mantissa the exponent digits are counted but not accumulated, so
            // "0e99999999999" never overflows and yields 0.
            if (v == 0.0)
                continue;
            exp = exp * 10 + static_cast<unsigned>(t[i] - '0');
            // "1e4294967296" accumulates 4294967296, one past UINT32_MAX, and reports out of range
            // before the trailing text or the missing digits are checked.
            if (exp > UINT32_MAX) {
                // Where the mantissa has no digits the two errors meet; the rule orders
                // them only for a number.
                *either_rc = mantissa_digits == 0;
                return OS_RC_OUT_OF_RANGE;
            }
        }
    }
    for (size_t k = i; k < n; ++k)
        if (t[k] != ' ')
            return OS_RC_NOT_A_NUMBER;
    // "1e" and "1e+" have no exponent digits; "e5" has no mantissa digits.
    if (mantissa_digits == 0 || (exponent && exp_digits == 0))
        return OS_RC_NOT_A_NUMBER;
    // A zero result is +0.0 even for "-0"; the bitwise comparison below tells the two zeros apart.
    if (v == 0.0) {
        *out = 0.0;
        return OS_RC_SUCCESS;
    }
    // The exponent is applied one step at a time and stops once the value reaches 0 or infinity.
    // "1e309" reaches infinity and fails below; "-1e-400" reaches 0 and succeeds as -0.0.
    for (uint64_t k = 0; k < exp; ++k) {
        if (exp_negative) {
            v = v / 10.0;
            if (v == 0.0)
                break;
        } else {
            v = v * 10.0;
            if (std::isinf(v))
                break;
        }
    }
    // Infinity compares greater than DBL_MAX.
    if (v > DBL_MAX)
        return OS_RC_OUT_OF_RANGE;
    *out = negative ? -v : v;
    return OS_RC_SUCCESS;
}

TEST(Fuzz, NumberConversions)
{
    fuzz::Arena arena;
    fuzz::Rng lens(11);
    fuzz::run("numconv", kNumbers, 20000, [&](const std::string &input) {
        // Counted (ending at the guard page, no terminator) or up to an inner terminator.
        const bool counted = lens.chance(2);
        // A counted text is exactly the input's bytes, with its length; otherwise the length is -1
        // and the text ends at its first terminator, so the model reads t cut at that same point.
        const char *text = counted ? arena.place(input.data(), input.size()) : arena.place_text(input);
        const int len = counted ? static_cast<int>(input.size()) : -1;
        const std::string t = counted ? input : std::string(text);

        check_signed<int32_t>(t, text, len, os_convert_to_long, INT32_MIN);
        check_signed<int64_t>(t, text, len, os_convert_to_int64_t, INT64_MAX);
        check_unsigned<uint32_t>(t, text, len, os_convert_to_unsigned_long);
        check_unsigned<uint64_t>(t, text, len, os_convert_to_unsigned_int64_t);

        double want = -DBL_MAX;
        bool either = false;
        const int32_t want_rc = parse_double(t, &want, &either);
        double got = 0;
        const int32_t rc = os_convert_to_double(text, len, &got);
        // For an overflowing exponent with no mantissa digits, either error is accepted; an
        // out-of-range result is still compared below.
        if (either && rc == OS_RC_NOT_A_NUMBER)
            return;
        ASSERT_EQ(rc, want_rc);
        if (rc != OS_RC_SUCCESS)
            want = -DBL_MAX;
        // The bits are compared, so +0.0 and -0.0 count as different.
        ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << got << " != " << want;
    });
}

} // namespace
