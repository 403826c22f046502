// Numeric conversions with strict syntax: the whole counted text is one decimal number,
// optionally surrounded by spaces (0x20 only). The steps are our own rather than strtol or
// strtod: callers rely on these exact results, including the last bit of the doubles (which
// the step-by-step evaluation below gives, e.g. '0.3' -> 0.30000000000000004), and on
// '-' being a plain non-digit for the unsigned members. The locale plays no part.
#include "os/str/os_str.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The counted text: len bytes, or up to the terminator for len -1.
struct Text {
    const char *p;
    std::size_t len;
    std::size_t i = 0;

    bool done() const noexcept { return i >= len; }
    char peek() const noexcept { return p[i]; }
    bool digit() const noexcept { return !done() && p[i] >= '0' && p[i] <= '9'; }
    void skip_spaces() noexcept { while (!done() && p[i] == ' ') ++i; }
    bool only_spaces_left() noexcept { skip_spaces(); return done(); }
};

Text make_text(const char *p, int len) noexcept
{
    return Text{p, len < 0 ? std::strlen(p) : static_cast<std::size_t>(len)};
}

// Sign and digits of an integer into an unsigned accumulator of the type's width.
template <typename U>
int32_t parse_magnitude(Text &t, bool minus_allowed, U &magnitude, bool &negative) noexcept
{
    magnitude = 0;
    negative = false;
    t.skip_spaces();
    if (t.done())
        return OS_RC_NOT_A_NUMBER;
    if (t.peek() == '+') {
        ++t.i;
    } else if (minus_allowed && t.peek() == '-') {
        negative = true;
        ++t.i;
    }
    if (t.done())
        return OS_RC_NOT_A_NUMBER;
    bool any = false;
    for (; t.digit(); ++t.i) {
        const auto d = static_cast<U>(t.peek() - '0');
        if (magnitude > (std::numeric_limits<U>::max() - d) / 10)
            return OS_RC_OUT_OF_RANGE;  // reported before anything that follows
        magnitude = static_cast<U>(magnitude * 10 + d);
        any = true;
    }
    if (!t.only_spaces_left() || !any)
        return OS_RC_NOT_A_NUMBER;
    return OS_RC_SUCCESS;
}

template <typename U>
int32_t convert_unsigned(const char *text, int len, U *result) noexcept
{
    if (result == nullptr)
        return OS_RC_INVALID_ARG;
    *result = std::numeric_limits<U>::max();
    if (text == nullptr)
        return OS_RC_NOT_A_NUMBER;
    Text t = make_text(text, len);
    U magnitude;
    bool negative;
    const int32_t rc = parse_magnitude(t, false, magnitude, negative);
    if (rc != OS_RC_SUCCESS)
        return rc;
    *result = magnitude;
    return OS_RC_SUCCESS;
}

template <typename S>
int32_t convert_signed(const char *text, int len, S *result, S failure) noexcept
{
    using U = std::make_unsigned_t<S>;
    if (result == nullptr)
        return OS_RC_INVALID_ARG;
    *result = failure;
    if (text == nullptr)
        return OS_RC_NOT_A_NUMBER;
    Text t = make_text(text, len);
    U magnitude;
    bool negative;
    const int32_t rc = parse_magnitude(t, true, magnitude, negative);
    if (rc != OS_RC_SUCCESS)
        return rc;
    constexpr U kMax = static_cast<U>(std::numeric_limits<S>::max());
    if (magnitude <= kMax)
        *result = negative ? static_cast<S>(-static_cast<S>(magnitude)) : static_cast<S>(magnitude);
    else if (negative && magnitude == kMax + 1)
        *result = std::numeric_limits<S>::min();
    else
        return OS_RC_OUT_OF_RANGE;
    return OS_RC_SUCCESS;
}

// ---- the double, step by step ---------------------------------------------------------

struct Mantissa {
    double value = 0.0;
    bool any_digit = false;
};

// Integer digits, then an optional '.' or ',' and fraction digits, each added as
// digit * scale with scale divided by ten per place.
Mantissa read_mantissa(Text &t) noexcept
{
    Mantissa m;
    for (; t.digit(); ++t.i) {
        m.value = m.value * 10.0 + (t.peek() - '0');
        m.any_digit = true;
    }
    if (!t.done() && (t.peek() == '.' || t.peek() == ',')) {
        ++t.i;
        double scale = 1.0;
        for (; t.digit(); ++t.i) {
            scale = scale / 10.0;
            m.value = m.value + (t.peek() - '0') * scale;
            m.any_digit = true;
        }
    }
    return m;
}

// 'E' or 'e', a sign, digits into a 32-bit exponent. Digits are only checked when the
// value is 0, whose exponent does not matter.
int32_t read_exponent(Text &t, bool accumulate, bool &negative, uint32_t &exp) noexcept
{
    exp = 0;
    negative = false;
    if (t.done() || (t.peek() != 'E' && t.peek() != 'e'))
        return OS_RC_SUCCESS;
    ++t.i;
    if (!t.done() && (t.peek() == '+' || t.peek() == '-')) {
        negative = t.peek() == '-';
        ++t.i;
    }
    bool any = false;
    for (; t.digit(); ++t.i) {
        any = true;
        if (!accumulate)
            continue;
        const uint32_t d = static_cast<uint32_t>(t.peek() - '0');
        if (exp > (UINT32_MAX - d) / 10)
            return OS_RC_OUT_OF_RANGE;
        exp = exp * 10 + d;
    }
    return any ? OS_RC_SUCCESS : OS_RC_NOT_A_NUMBER;
}

// Scales by ten exp times, one step at a time as the result must round. Either loop stops
// once the value is 0 or infinite, which no further step changes: a mantissa whose digits
// overflowed would otherwise be divided up to 2^32 times (tens of seconds) to stay infinite.
double apply_exponent(double v, bool negative, uint32_t exp) noexcept
{
    if (negative) {
        for (uint32_t k = 0; k < exp && v != 0.0 && !std::isinf(v); ++k)
            v = v / 10.0;
    } else {
        for (uint32_t k = 0; k < exp && !std::isinf(v); ++k)
            v = v * 10.0;
    }
    return v;
}

} // namespace

extern "C" int32_t __cdecl os_convert_to_long(const char *text, int len, int32_t *result) noexcept
{
    return convert_signed<int32_t>(text, len, result, INT32_MIN);
}

extern "C" int32_t __cdecl os_convert_to_unsigned_long(const char *text, int len, uint32_t *result) noexcept
{
    return convert_unsigned<uint32_t>(text, len, result);
}

extern "C" int32_t __cdecl os_convert_to_int64_t(const char *text, int len, int64_t *result) noexcept
{
    // The failure value is the largest value, not the smallest.
    return convert_signed<int64_t>(text, len, result, INT64_MAX);
}

extern "C" int32_t __cdecl os_convert_to_unsigned_int64_t(const char *text, int len,
                                                          uint64_t *result) noexcept
{
    return convert_unsigned<uint64_t>(text, len, result);
}

extern "C" int32_t __cdecl os_convert_to_double(const char *text, int len, double *result) noexcept
{
    if (result == nullptr)
        return OS_RC_INVALID_ARG;
    *result = -DBL_MAX;
    if (text == nullptr)
        return OS_RC_NOT_A_NUMBER;
    Text t = make_text(text, len);
    t.skip_spaces();
    if (t.done())
        return OS_RC_NOT_A_NUMBER;
    bool negative = false;
    if (t.peek() == '+' || t.peek() == '-') {
        negative = t.peek() == '-';
        ++t.i;
        if (t.done())
            return OS_RC_NOT_A_NUMBER;
    }
    const Mantissa m = read_mantissa(t);
    if (!m.any_digit)
        return OS_RC_NOT_A_NUMBER;
    bool exp_negative = false;
    uint32_t exp = 0;
    const int32_t rc = read_exponent(t, m.value != 0.0, exp_negative, exp);
    if (rc != OS_RC_SUCCESS)
        return rc;
    if (!t.only_spaces_left())
        return OS_RC_NOT_A_NUMBER;
    if (m.value == 0.0) {
        *result = 0.0;      // a minus sign is not applied to zero
        return OS_RC_SUCCESS;
    }
    const double v = apply_exponent(m.value, exp_negative, exp);
    if (v > DBL_MAX)
        return OS_RC_OUT_OF_RANGE;
    *result = negative ? -v : v;    // an underflow to zero keeps its sign: -0.0
    return OS_RC_SUCCESS;
}
