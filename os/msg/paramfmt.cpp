// Parameterized string formatting: numbered references (%1, %_2_ld, ...) substituted from a
// variable-argument list, in two families: the parameter record, and caller-supplied arrays.
#include "os/msg/paramfmt.h"

#include "os/core/errors.h"
#include "os/core/format.h"
#include "os/core/handle.h"
#include "os/core/win32.h"
#include "os/msg/codec/escape.h"
#include "os/msg/os_msg.h"
#include "os/str/os_str.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace osl::msg {

namespace {

const char kNotPassed[] = "[Param not passed in call]";
const char kInaccessible[] = "[Param inaccessible]";
const char kNotTerminated[] = "[Param not null-terminated]";
const char kInvalidRef[] = "[Invalid parameter reference]";

constexpr int kWorkSize = 1024;    // number conversions
constexpr int kErrorSize = 512;    // error texts

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Arguments are fetched by their C type; two references to one parameter that disagree on
// it would leave every later argument at an unknown place.
int arg_class(ParamKind k)
{
    switch (k) {
    case ParamKind::String:
    case ParamKind::StringS: return 1;
    case ParamKind::Long: return 2;
    case ParamKind::Double:
    case ParamKind::FixedDouble: return 3;
    case ParamKind::Char: return 4;
    default: return 0;
    }
}

bool is_string(ParamKind k) { return arg_class(k) == 1; }

// One left-to-right pass over the references of a format, the engine's only walk over them.
// os_strchr finds each "%" as a character, so a trail byte equal to '%' never starts one.
class ReferenceWalk {
public:
    explicit ReferenceWalk(const char *text) noexcept : rest_(text) {}

    // Finds and parses the next reference; false when none is left.
    bool next() noexcept
    {
        at_ = os_strchr(rest_, '%');
        if (at_ == nullptr)
            return false;
        ref_ = parse_reference(at_);
        return true;
    }
    const Reference &ref() const noexcept { return ref_; }
    const char *at() const noexcept { return at_; }          // the reference's "%"
    const char *text() const noexcept { return rest_; }      // the plain text before it
    size_t text_length() const noexcept { return static_cast<size_t>(at_ - rest_); }
    const char *rest() const noexcept { return rest_; }      // after what was consumed

    // Consumes the plain text and n bytes from the "%"; by default the whole reference, or
    // the "%" alone for an unsupported one, which then reads as plain text.
    void consume(size_t n) noexcept { rest_ = at_ + n; }
    void consume() noexcept
    {
        consume(ref_.type == Reference::Bad ? 1 : static_cast<size_t>(ref_.length));
    }

private:
    const char *rest_;
    const char *at_ = nullptr;
    Reference ref_{};
};

// The outcome of scanning a whole format.
struct Scan {
    enum Result { Ok, BadRef, Skipped, Conflict, ParamZero } result = Ok;
    const char *bad = nullptr;   // the "%" of an unsupported reference
    int number = 0;              // the parameter of Skipped and Conflict
    int count = 0;               // highest parameter number referenced
    ParamKind kind[kMaxParams] = {};
    int ref_len[kMaxParams] = {};
    int decimals[kMaxParams] = {};
};

// Finds every reference of the format; the last reference of a parameter decides its kind.
// An unsupported reference anywhere is reported before a conflict or a gap, which are this
// engine's own refusals.
Scan scan_format(const char *format)
{
    Scan s;
    int conflict = 0;                // first parameter referenced with two argument types
    for (ReferenceWalk w(format); w.next(); w.consume()) {
        const Reference &r = w.ref();
        if (r.type == Reference::Bad) {
            s.result = Scan::BadRef;
            s.bad = w.at();
            return s;
        }
        if (r.type == Reference::Param && r.number == 0 && s.result == Scan::Ok)
            s.result = Scan::ParamZero;   // fatal only for the caller-array family
        if (r.type == Reference::Param && r.number > 0) {
            const int i = r.number - 1;
            if (conflict == 0 && s.kind[i] != ParamKind::None &&
                arg_class(s.kind[i]) != arg_class(r.kind))
                conflict = r.number;
            s.kind[i] = r.kind;
            s.ref_len[i] = r.length;
            s.decimals[i] = r.decimals;
            s.count = std::max(s.count, r.number);
        }
    }
    if (conflict != 0) {
        s.result = Scan::Conflict;
        s.number = conflict;
        return s;
    }
    for (int i = 0; i < s.count; ++i) {
        if (s.kind[i] == ParamKind::None) {
            s.result = Scan::Skipped;
            s.number = i + 1;
            return s;
        }
    }
    return s;
}

// The error text of a rejected format, cut to the 512-byte work buffer.
void error_text(const Scan &s, char (&text)[kErrorSize])
{
    text[0] = '\0';
    if (s.result == Scan::BadRef) {
        const char *p = s.bad;
        if (!is_digit(p[1]) && p[1] != '%' && p[1] != '_')
            osl::format_to(text, "[Unsupported parameter type: %%%c]", p[1]);
        else if (p[1] == '_' && !is_digit(p[2]))
            osl::format_to(text, "[Unsupported parameter type: %%%c%c]", p[1], p[2]);
        else
            osl::format_to(text, "[Unsupported parameter type: %s]", p);
    } else if (s.result == Scan::Skipped) {
        osl::format_to(text, "[Parameter %d not referenced]", s.number);
    } else if (s.result == Scan::Conflict) {
        osl::format_to(text, "[Conflicting references to parameter %d]", s.number);
    }
}

// "%ld": the decimal digits with a minus sign, nothing that depends on the locale, so it is
// written here; the runtime's formatted output costs several times more per parameter.
int long_text(long v, char *out)
{
    char digits[16];
    int n = 0;
    unsigned long u = v < 0 ? 0ul - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
    do {
        digits[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    int o = 0;
    if (v < 0)
        out[o++] = '-';
    while (n > 0)
        out[o++] = digits[--n];
    out[o] = '\0';
    return o;
}

// The text of a number or character parameter; doubles by the runtime in the locale in
// force, whose decimal separator they use.
int convert_number(ParamKind kind, int decimals, const void *arg, char *out, int size)
{
    int n = -1;
    switch (kind) {
    case ParamKind::Long:
        n = long_text(*static_cast<const long *>(arg), out);
        break;
    case ParamKind::Double:
        n = _snprintf(out, size, "%f", *static_cast<const double *>(arg));
        break;
    case ParamKind::FixedDouble: {
        char spec[] = "%.Xf";
        spec[2] = static_cast<char>('0' + decimals);
        n = _snprintf(out, size, spec, *static_cast<const double *>(arg));
        break;
    }
    case ParamKind::Char:
        out[0] = static_cast<char>(*static_cast<const unsigned char *>(arg));
        out[1] = '\0';
        n = 1;   // "%c": the byte itself, a zero byte included
        break;
    default:
        break;
    }
    if (n < 0 || n >= size) {
        out[size - 1] = '\0';
        n = static_cast<int>(std::strlen(out));
    }
    return n;
}

// Placeholder for an unusable string argument, or null for a good one.
const char *check_string(const char *s)
{
    if (s == nullptr)
        return kNotPassed;
    if (!::IsBadStringPtrA(s, UINT_MAX))
        return nullptr;
    // Unreadable at its start, or readable but running into unmapped memory.
    return ::IsBadStringPtrA(s, 1) ? kInaccessible : kNotTerminated;
}

// A copy of s[0, n) owned by the record: in its store when it fits (most parameters are
// short, and this saves an allocation each), else on the heap.
char *copy_text(string_params *rec, const char *s, size_t n)
{
    char *p = nullptr;
    if (n < sizeof rec->store - rec->store_used) {
        p = rec->store + rec->store_used;
        rec->store_used += static_cast<uint32_t>(n + 1);
    } else {
        p = static_cast<char *>(std::malloc(n + 1));
        if (p == nullptr)
            return nullptr;
    }
    std::memcpy(p, s, n);
    p[n] = '\0';
    return p;
}

bool on_heap(const string_params *rec, int i)
{
    const char *t = rec->texts[i];
    return t != kNotPassed && !(t >= rec->store && t < rec->store + sizeof rec->store);
}

} // namespace

void init_record(string_params *rec, va_list args) noexcept
{
    std::memset(rec, 0, offsetof(string_params, store));   // the store needs no clearing
    for (int i = 0; i < kMaxParams; ++i) {
        rec->texts[i] = kNotPassed;
        rec->lengths[i] = sizeof kNotPassed - 1;
    }
    va_copy(rec->args, args);
}

void release_texts(string_params *rec) noexcept
{
    for (int i = 0; i < kMaxParams; ++i)
        if (on_heap(rec, i))
            std::free(const_cast<char *>(rec->texts[i]));
    va_end(rec->args);
}

namespace {

// Parses the format into the record and fetches the arguments, once per record.
int32_t parse_and_fetch(const char *format, string_params *rec, Scan *failed)
{
    if (rec->fetched == 1)
        return OS_RC_SUCCESS;
    Scan s = scan_format(format);
    if (s.result != Scan::Ok && s.result != Scan::ParamZero) {
        if (failed != nullptr)
            *failed = s;
        return OS_RC_BAD_PARAM_REF;
    }
    // On this target a va_list is a pointer: a null list has no arguments to fetch.
    if (s.count > 0 && rec->args == nullptr)
        return OS_RC_INVALID_ARG;
    rec->count = s.count;
    for (int i = 0; i < s.count; ++i)
        rec->refs[i] = {s.kind[i], s.ref_len[i], s.decimals[i]};

    char work[kWorkSize];
    for (int i = 0; i < rec->count; ++i) {
        const char *text = nullptr;
        size_t len = 0;
        switch (rec->refs[i].kind) {
        case ParamKind::String:
        case ParamKind::StringS: {
            const char *arg = va_arg(rec->args, const char *);
            const char *placeholder = check_string(arg);
            text = placeholder != nullptr ? placeholder : arg;
            len = std::strlen(text);
            break;
        }
        case ParamKind::Long: {
            const long v = va_arg(rec->args, long);
            len = convert_number(ParamKind::Long, 0, &v, work, kWorkSize);
            text = work;
            break;
        }
        case ParamKind::Double:
        case ParamKind::FixedDouble: {
            const double v = va_arg(rec->args, double);
            len = convert_number(rec->refs[i].kind, rec->refs[i].decimals, &v, work, kWorkSize);
            text = work;
            break;
        }
        case ParamKind::Char: {
            const unsigned char v = static_cast<unsigned char>(va_arg(rec->args, int));
            len = convert_number(ParamKind::Char, 0, &v, work, kWorkSize);
            text = work;
            break;
        }
        default:
            break;
        }
        char *copy = copy_text(rec, text, len);
        if (copy == nullptr)
            return OS_RC_NO_MEMORY;
        rec->texts[i] = copy;
        rec->lengths[i] = static_cast<int32_t>(len);
    }
    rec->fetched = 1;
    return OS_RC_SUCCESS;
}

// Appends at most budget bytes of src[0, n) at out + *used, whole characters only. Returns
// false when the text did not fit, so that the result stays a prefix of the full text.
bool append(char *out, size_t *used, size_t *budget, const char *src, size_t n)
{
    char *end = out + *used;
    if (n <= *budget) {
        // All of it fits: no character can be cut, so a plain copy does.
        std::memcpy(end, src, n);
        end[n] = '\0';
        *used += n;
        *budget -= n;
        return true;
    }
    // Cut by characters, so that a double-byte character is never split.
    *end = '\0';
    if (*budget > 0)
        os_strncat(end, src, static_cast<int>(*budget), 0);
    *used += std::strlen(end);
    *budget = 0;
    return false;
}

// The format with its escapes decoded: on the stack when short, else on the heap.
class WorkCopy {
public:
    explicit WorkCopy(const char *format) noexcept : text_(std::strlen(format) + 1)
    {
        if (text_)
            decode_escapes(format, text_.get());
    }
    explicit operator bool() const { return static_cast<bool>(text_); }
    const char *get() const { return text_.get(); }

private:
    osl::ScratchBuffer<512> text_;
};

} // namespace

Reference parse_reference(const char *p) noexcept
{
    Reference r{Reference::Bad, 0, ParamKind::None, 0, 0};
    if (p[1] == '%') {
        r.type = Reference::Percent;
        r.length = 2;
    } else if (is_digit(p[1])) {
        r = {Reference::Param, p[1] - '0', ParamKind::String, 2, 0};
    } else if (p[1] == '_' && is_digit(p[2]) && p[3] == '_') {
        // Only the first characters of the type code count; what follows is plain text.
        const int n = p[2] - '0';
        const char *t = p + 4;
        if (t[0] == 's')
            r = {Reference::Param, n, ParamKind::StringS, 5, 0};
        else if (t[0] == 'c')
            r = {Reference::Param, n, ParamKind::Char, 5, 0};
        else if (t[0] == 'l' && t[1] == 'd')
            r = {Reference::Param, n, ParamKind::Long, 6, 0};
        else if (t[0] == 'f')
            r = {Reference::Param, n, ParamKind::Double, 5, 0};
        else if (t[0] == '.' && is_digit(t[1]) && t[2] == 'f')
            r = {Reference::Param, n, ParamKind::FixedDouble, 7, t[1] - '0'};
    }
    return r;
}

} // namespace osl::msg

using osl::msg::kMaxParams;
using osl::msg::ParamKind;
using osl::msg::Reference;

// ---- parameter-record family ------------------------------------------------------------

extern "C" string_params *__cdecl os_InitStringParams(va_list args) noexcept
{
    auto *rec = static_cast<string_params *>(std::malloc(sizeof(string_params)));
    if (rec != nullptr)
        osl::msg::init_record(rec, args);
    return rec;
}

namespace osl::msg {

int32_t measure(const char *format, string_params *rec, int *length) noexcept
{
    const int32_t rc = parse_and_fetch(format, rec, nullptr);
    if (rc != OS_RC_SUCCESS)
        return rc;
    int total = static_cast<int>(std::strlen(format));
    for (ReferenceWalk w(format); w.next(); w.consume()) {
        // An unsupported reference (a format other than the one the record was fetched
        // with) stays as written and changes nothing.
        const Reference &r = w.ref();
        if (r.type == Reference::Percent)
            total -= 1;
        else if (r.type == Reference::Param && r.number == 0)
            total += static_cast<int>(sizeof kInvalidRef - 1) - r.length;
        else if (r.type == Reference::Param)
            total += rec->lengths[r.number - 1] - r.length;
    }
    *length = total;
    return OS_RC_SUCCESS;
}

int32_t format_record(const char *format, char *out, string_params *rec, unsigned limit) noexcept
{
    WorkCopy work(format);
    if (!work)
        return OS_RC_NO_MEMORY;

    Scan failed;
    const int32_t rc = parse_and_fetch(format, rec, &failed);
    if (rc == OS_RC_INVALID_ARG)
        return rc;                  // no arguments: the caller's buffer stays as it was
    if (rc != OS_RC_SUCCESS) {
        out[0] = '\0';
        if (rc == OS_RC_BAD_PARAM_REF) {
            char text[kErrorSize];
            error_text(failed, text);
            size_t used = 0, budget = limit;
            append(out, &used, &budget, text, std::strlen(text));
        }
        return rc;
    }

    out[0] = '\0';
    size_t used = 0;
    size_t budget = limit;
    ReferenceWalk w(work.get());
    for (; budget != 0 && w.next(); w.consume()) {
        append(out, &used, &budget, w.text(), w.text_length());
        // "%%" gives "%"; a reference the decoding formed is shown as written.
        const Reference &r = w.ref();
        const char *sub = "%";
        size_t sub_len = 1;
        if (r.type == Reference::Param) {
            if (r.number == 0) {
                sub = kInvalidRef;
                sub_len = sizeof kInvalidRef - 1;
            } else {
                sub = rec->texts[r.number - 1];
                sub_len = static_cast<size_t>(rec->lengths[r.number - 1]);
                // The character 0 counts one byte in the length but is an empty string:
                // copied, it would end the text before whatever follows it.
                if (rec->refs[r.number - 1].kind == ParamKind::Char)
                    sub_len = std::strlen(sub);
            }
        }
        append(out, &used, &budget, sub, sub_len);
    }
    append(out, &used, &budget, w.rest(), std::strlen(w.rest()));
    return OS_RC_SUCCESS;
}

} // namespace osl::msg

extern "C" int32_t __cdecl os_ftGetMessageLength(const char *format, string_params *rec, int *length) noexcept
{
    if (format == nullptr || rec == nullptr || length == nullptr)
        return OS_RC_INVALID_ARG;
    return osl::msg::measure(format, rec, length);
}

extern "C" int32_t __cdecl os_FormatString(const char *format, char *out, string_params *rec,
                                           unsigned limit) noexcept
{
    if (rec == nullptr)
        return OS_RC_INVALID_ARG;
    // out holds limit + 1 bytes: a negative limit leaves no room at all.
    const int32_t rc = format == nullptr || out == nullptr || osl::negative_size(limit)
                           ? OS_RC_INVALID_ARG
                           : osl::msg::format_record(format, out, rec, limit);
    // The record is spent whatever happened.
    osl::msg::release_texts(rec);
    std::free(rec);
    return rc;
}

extern "C" int __cdecl os_vFormatParameterizedString(const char *format, char *out, va_list args,
                                                     int limit) noexcept
{
    // out holds limit + 1 bytes: a negative limit leaves no room even for the terminator.
    if (format == nullptr || out == nullptr || limit < 0)
        return 0;
    // A record of this call only: on the stack, which spares an allocation per format.
    string_params rec;
    osl::msg::init_record(&rec, args);
    const int32_t rc =
        osl::msg::format_record(format, out, &rec, static_cast<unsigned>(limit));
    osl::msg::release_texts(&rec);
    // Out of memory for the work copy, or no argument list, leaves the buffer as the caller
    // passed it, which need not hold a terminator.
    if (rc == OS_RC_NO_MEMORY || rc == OS_RC_INVALID_ARG)
        return 0;
    return static_cast<int>(std::strlen(out));
}

extern "C" int __cdecl os_FormatParameterizedString(const char *format, char *out, int limit, ...) noexcept
{
    va_list args;
    va_start(args, limit);
    const int n = os_vFormatParameterizedString(format, out, args, limit);
    va_end(args);
    return n;
}

extern "C" int __cdecl LoadParameterizedString(HINSTANCE module, UINT id, char *out, int limit, ...) noexcept
{
    // A missing resource formats as the empty text.
    char format[1024] = "";
    ::LoadStringA(module, id, format, sizeof format);
    va_list args;
    va_start(args, limit);
    const int n = os_vFormatParameterizedString(format, out, args, limit);
    va_end(args);
    return n;
}

// ---- caller-array family ----------------------------------------------------------------

namespace {

// On this target a va_list is a plain pointer into the caller's arguments, which lets the
// values array point at a number where it lies.
static_assert(std::is_same<va_list, char *>::value, "va_list must be a pointer");

// The caller arrays hold no kinds, so each step re-reads them from the format; parameter 0
// has no slot in the arrays and is rejected with the other malformed references.
bool usable(const osl::msg::Scan &s)
{
    return s.result == osl::msg::Scan::Ok;
}

// Every parameter the format references has a value: a caller that skipped step 1, or whose
// step 1 failed, passes an array of null entries.
bool all_values(const osl::msg::Scan &s, char *const *values)
{
    for (int i = 0; i < s.count; ++i)
        if (values[i] == nullptr)
            return false;
    return true;
}

} // namespace

extern "C" int32_t __cdecl os_StartFormatString(const char *format, va_list args, char **values,
                                                short *lengths, int *count) noexcept
{
    if (count != nullptr)
        *count = 0;
    if (format == nullptr || values == nullptr || lengths == nullptr || count == nullptr)
        return OS_RC_INVALID_ARG;
    const osl::msg::Scan s = osl::msg::scan_format(format);
    if (!usable(s))
        return OS_RC_MALFORMED;
    if (s.count > 0 && args == nullptr)
        return OS_RC_INVALID_ARG;
    char *ap = args;
    for (int i = 0; i < s.count; ++i) {
        switch (osl::msg::arg_class(s.kind[i])) {
        case 1: {
            const char *arg = *reinterpret_cast<const char *const *>(ap);
            ap += sizeof(const char *);
            const char *placeholder = osl::msg::check_string(arg);
            values[i] = const_cast<char *>(placeholder != nullptr ? placeholder : arg);
            lengths[i] = static_cast<short>(
                std::min<size_t>(std::strlen(values[i]) + 1, SHRT_MAX));
            break;
        }
        case 2:
            values[i] = ap;
            lengths[i] = sizeof(long);
            ap += sizeof(long);
            break;
        case 3:
            values[i] = ap;
            lengths[i] = sizeof(double);
            ap += sizeof(double);
            break;
        default:
            values[i] = ap;       // the low byte of an int
            lengths[i] = 1;
            ap += sizeof(int);
            break;
        }
    }
    *count = s.count;
    return OS_RC_SUCCESS;
}

extern "C" int __cdecl os_FormatParamsAndCalculateMessageLength(const char *format, char *numbers,
                                                                char **values, short *lengths) noexcept
{
    if (format == nullptr || numbers == nullptr || values == nullptr || lengths == nullptr)
        return -1;
    const osl::msg::Scan s = osl::msg::scan_format(format);
    if (!usable(s) || !all_values(s, values))
        return -1;
    bool done[kMaxParams] = {};
    int total = static_cast<int>(std::strlen(format));
    for (osl::msg::ReferenceWalk w(format); w.next(); w.consume()) {
        const Reference &r = w.ref();
        total -= r.length;
        if (r.type == Reference::Percent) {
            total += 1;
        } else {
            const int i = r.number - 1;
            if (done[i]) {
                total += static_cast<int>(std::strlen(values[i]));
            } else if (osl::msg::is_string(s.kind[i])) {
                // The string itself, not its size entry: a 16-bit size cannot hold a string
                // of 32 KB or more, and step 3 copies the whole string.
                total += static_cast<int>(std::strlen(values[i]));
            } else {
                // Converted at the first reference, by its own type code and decimals.
                const int n = osl::msg::convert_number(r.kind, r.decimals, values[i],
                                                       numbers, osl::msg::kWorkSize);
                values[i] = numbers;
                numbers += n + 1;
                total += n;
            }
            if (!done[i])
                lengths[i] = static_cast<short>(r.length);
            done[i] = true;
        }
    }
    return total;
}

extern "C" int32_t __cdecl os_FinishFormatString(const char *format, char **values, short *lengths,
                                                 char *out) noexcept
{
    if (format == nullptr || values == nullptr || lengths == nullptr || out == nullptr)
        return OS_RC_INVALID_ARG;
    const osl::msg::Scan s = osl::msg::scan_format(format);
    if (!usable(s))
        return OS_RC_MALFORMED;
    if (!all_values(s, values))
        return OS_RC_INVALID_ARG;
    osl::msg::WorkCopy work(format);
    if (!work)
        return OS_RC_NO_MEMORY;

    char *o = out;
    osl::msg::ReferenceWalk w(work.get());
    while (w.next()) {
        std::memcpy(o, w.text(), w.text_length());
        o += w.text_length();
        const Reference &r = w.ref();
        if (r.type == Reference::Param && r.number > 0) {
            const size_t n = std::strlen(values[r.number - 1]);
            std::memcpy(o, values[r.number - 1], n);
            o += n;
            w.consume();
        } else {
            *o++ = '%';
            w.consume(r.type == Reference::Percent ? 2 : 1);
        }
    }
    std::strcpy(o, w.rest());
    return OS_RC_SUCCESS;
}
