// Parameterized formats against a model of the reference rules. The arguments lie in a
// block that ends at a no-access page and holds exactly what the format's references ask
// for, so fetching one argument too many faults; a rejected format must fetch nothing.
#include "fuzz.h"

#include <cstdarg>

namespace {

// The seeds cover numbered and typed references, doubled percents, parameter 0, escapes, bytes
// above 0x7F, and gaps and conflicts between references.
const fuzz::Grammar kFormats{
    {"", "ab%1cd", "%1 %2 %3", "%_1_ld and %_2_s", "%_1_f %_2_.3f %_3_c", "100%%", "%0", "%_1_x",
     "%1%1%_1_s", "%2", "%1 %_1_ld", "tab\\t%1\\\\", "\x95\x5C%1", "%_9_ld%_8_c%7%6%5%4%3%2%1",
     "%_1_.9f", "\x82%1"},
    {"%", "%%", "%1", "%2", "%9", "%0", "%_1_s", "%_2_c", "%_3_ld", "%_1_f", "%_2_.2f", "%_1_", "%_",
     "%_1_l", "\\", "\\n", "\x95\x5C", "\x82\xA0", "\x81"},
};

// How a reference reads its argument and shows it.
enum class Kind { None, String, StringS, Long, Double, Fixed, Char };

// length is the number of bytes the reference spans, so scanning resumes after it; decimals is
// used only by Fixed.
struct Ref {
    enum Type { Percent, Param, Bad } type;
    int number;
    Kind kind;
    int length;
    int decimals;
};

bool digit(char c) { return c >= '0' && c <= '9'; }

// p points at a '%'. Examples: "%%" gives Percent of length 2, "%3" a String reference of length
// 2, "%_2_ld" a Long of length 6, "%_1_.3f" a Fixed of length 7 with 3 decimals. Anything else,
// "%_1_" or "%_1_l" included, is Bad with length 1. Each later byte is read only after the byte
// before it has matched.
Ref parse_ref(const char *p)
{
    if (p[1] == '%')
        return {Ref::Percent, 0, Kind::None, 2, 0};
    if (digit(p[1]))
        return {Ref::Param, p[1] - '0', Kind::String, 2, 0};
    if (p[1] == '_' && digit(p[2]) && p[3] == '_') {
        const int n = p[2] - '0';
        const char *t = p + 4;
        if (t[0] == 's') return {Ref::Param, n, Kind::StringS, 5, 0};
        if (t[0] == 'c') return {Ref::Param, n, Kind::Char, 5, 0};
        if (t[0] == 'l' && t[1] == 'd') return {Ref::Param, n, Kind::Long, 6, 0};
        if (t[0] == 'f') return {Ref::Param, n, Kind::Double, 5, 0};
        if (t[0] == '.' && digit(t[1]) && t[2] == 'f') return {Ref::Param, n, Kind::Fixed, 7, t[1] - '0'};
    }
    return {Ref::Bad, 0, Kind::None, 1, 0};
}

// Kinds in one class read the same argument. Two references to one parameter conflict only across
// classes: "%_1_f %_1_.3f" is accepted, "%1 %_1_ld" is not.
int arg_class(Kind k)
{
    switch (k) {
    case Kind::String: case Kind::StringS: return 1;
    case Kind::Long: return 2;
    case Kind::Double: case Kind::Fixed: return 3;
    case Kind::Char: return 4;
    default: return 0;
    }
}

// The next '%' at a character start; a lead byte before the terminator ends the text.
const char *next_percent(const char *p)
{
    while (*p != '\0') {
        if (*p == '%')
            return p;
        // The byte after a lead byte is skipped, so a '%' there starts no reference.
        if (::IsDBCSLeadByte(static_cast<BYTE>(*p)) && os_is_dbcs_on()) {
            if (p[1] == '\0')
                return nullptr;
            p += 2;
        } else {
            ++p;
        }
    }
    return nullptr;
}

// count is the highest parameter number referenced. last gives each parameter's argument kind and
// Fixed decimals.
struct Model {
    bool rejected = false;
    std::string error;      // the error text of a rejected format
    int count = 0;
    Ref last[9] = {};       // the last reference of each parameter
};

Model scan(const std::string &format)
{
    Model m;
    // The first parameter whose references disagree in class; 0 while there is none.
    int conflict = 0;
    Kind kind[9] = {};
    for (const char *p = next_percent(format.c_str()); p != nullptr; ) {
        const Ref r = parse_ref(p);
        // A bad reference rejects the format at once. The error text depends on what follows the
        // '%': any other byte shows two characters ("%x"), '_' without a digit shows three, and
        // otherwise the rest of the format is shown.
        if (r.type == Ref::Bad) {
            char text[600];
            if (!digit(p[1]) && p[1] != '%' && p[1] != '_')
                _snprintf(text, 512, "[Unsupported parameter type: %%%c]", p[1]);
            else if (p[1] == '_' && !digit(p[2]))
                _snprintf(text, 512, "[Unsupported parameter type: %%%c%c]", p[1], p[2]);
            else
                _snprintf(text, 512, "[Unsupported parameter type: %s]", p);
            // _snprintf leaves no terminator when it fills all 512 bytes, so byte 511 ends the
            // text, capping the message at 511 characters.
            text[511] = '\0';
            m.rejected = true;
            m.error = text;
            return m;
        }
        // "%0" parses as a parameter but takes no argument and never counts toward count.
        if (r.type == Ref::Param && r.number > 0) {
            const int i = r.number - 1;
            // Only the first conflict is kept; later references still overwrite kind and last.
            if (conflict == 0 && kind[i] != Kind::None && arg_class(kind[i]) != arg_class(r.kind))
                conflict = r.number;
            kind[i] = r.kind;
            m.last[i] = r;
            m.count = std::max(m.count, r.number);
        }
        p = next_percent(p + r.length);
    }
    char text[100] = "";
    if (conflict != 0) {
        std::snprintf(text, sizeof text, "[Conflicting references to parameter %d]", conflict);
    } else {
        // A conflict outranks a gap. Without one, the first unreferenced number is reported: "%2"
        // alone gives count 2 and "[Parameter 1 not referenced]".
        for (int i = 0; i < m.count && text[0] == '\0'; ++i)
            if (kind[i] == Kind::None)
                std::snprintf(text, sizeof text, "[Parameter %d not referenced]", i + 1);
    }
    if (text[0] != '\0') {
        m.rejected = true;
        m.error = text;
    }
    return m;
}

const double kDoubles[] = {0.0, 1.5, -2.25, 1e10, 123.456, 3.0e-5, -0.0, 987654321.125};

struct Args {
    std::vector<unsigned char> block;   // the argument list as the caller's stack holds it
    std::string texts[9];               // each parameter's text as the rule shows it
    std::vector<std::string> strings;   // storage of the string arguments
};

Args make_args(fuzz::Rng &rng, const Model &m)
{
    Args a;
    // Sized once, before any c_str() is stored in the block, so the vector never reallocates under
    // those pointers.
    a.strings.resize(9);
    for (int i = 0; i < m.count; ++i) {
        const Ref &r = m.last[i];
        auto put = [&](const void *v, size_t n) {
            const auto *b = static_cast<const unsigned char *>(v);
            a.block.insert(a.block.end(), b, b + n);
        };
        // One argument per parameter, 1 to count in order, laid out by the class of its last
        // reference.
        switch (arg_class(r.kind)) {
        case 1: {
            std::string &s = a.strings[i];
            const unsigned n = rng.chance(8) ? rng.below(400) : rng.below(12);
            for (unsigned k = 0; k < n; ++k)
                s += rng.chance(6) ? std::string("\x82\xA0") : std::string(1, "ab %\\_9Z"[rng.below(8)]);
            const char *p = s.c_str();
            // The block holds the pointer itself, as a char * argument sits in a variable list.
            put(&p, sizeof p);
            a.texts[i] = s;
            break;
        }
        case 2: {
            const long v = static_cast<long>(rng.next());
            put(&v, sizeof v);
            a.texts[i] = std::to_string(v);
            break;
        }
        case 3: {
            const double v = kDoubles[rng.below(sizeof kDoubles / sizeof kDoubles[0])];
            put(&v, sizeof v);
            char text[64];
            if (r.kind == Kind::Fixed) {
                char spec[] = "%.Xf";
                spec[2] = static_cast<char>('0' + r.decimals);
                _snprintf(text, sizeof text, spec, v);
            } else {
                _snprintf(text, sizeof text, "%f", v);
            }
            a.texts[i] = text;
            break;
        }
        default: {
            // Either 0 or a value whose low byte lies between 0x20 and 0x7E above a nonzero high
            // byte. The text shows only the low byte, and nothing for 0.
            const int v = rng.chance(4) ? 0 : 0x7300 + 0x20 + static_cast<int>(rng.below(0x5F));
            put(&v, sizeof v);
            a.texts[i] = v & 0xFF ? std::string(1, static_cast<char>(v & 0xFF)) : std::string();
            break;
        }
        }
    }
    return a;
}

// The text, and in *measured its length as the length pass counts it: the character 0
// converts to one byte by "%c" but shows as nothing.
std::string expand(const std::string &format, const Args &a, const Model &m, size_t *measured)
{
    std::string out;
    size_t zero_chars = 0;
    const char *p = format.c_str();
    // Rejected formats are never expanded, so no Bad reference is met here.
    for (const char *ref = next_percent(p); ref != nullptr; ref = next_percent(p)) {
        out.append(p, static_cast<size_t>(ref - p));
        const Ref r = parse_ref(ref);
        if (r.type == Ref::Percent)
            out += '%';
        else if (r.number == 0)
            out += "[Invalid parameter reference]";
        else
            out += a.texts[r.number - 1];
        // A Char parameter whose argument is 0 adds one byte to the measured length at each
        // reference: "%_1_c" with 0 gives "" but measures 1.
        if (r.type == Ref::Param && r.number > 0 && m.last[r.number - 1].kind == Kind::Char &&
            a.texts[r.number - 1].empty())
            ++zero_chars;
        p = ref + r.length;
    }
    out += p;
    *measured = out.size() + zero_chars;
    return out;
}

int vformat(const char *format, char *out, va_list args, int limit)
{
    return os_vFormatParameterizedString(format, out, args, limit);
}

TEST(Fuzz, ParameterizedFormats)
{
    fuzz::Arena fmt_arena, arg_arena, out_arena;
    fuzz::Rng rng(3);
    fuzz::run("paramfmt", kFormats, 10000, [&](const std::string &input) {
        // The format is cut at its first terminator.
        const std::string format(input.c_str());
        const Model m = scan(format);
        // A rejected format gets an empty block, so fetching any argument faults on the guard
        // page.
        const Args a = m.rejected ? Args{} : make_args(rng, m);
        const char *f = fmt_arena.place_text(format);
        // A va_list is a pointer on this target: the block ends at the guard page.
        va_list args = arg_arena.place(a.block.data(), a.block.size());

        const bool plain = format.find('\\') == std::string::npos;
        size_t measured = 0;
        const std::string want = m.rejected ? m.error : expand(format, a, m, &measured);
        // The limit falls anywhere from 0 to 39 past the expected length, so truncation is
        // exercised as often as full output.
        const int limit = static_cast<int>(rng.below(static_cast<unsigned>(want.size() + 40)));
        // One byte beyond the limit holds the terminator.
        char *out = out_arena.reserve(static_cast<size_t>(limit) + 1);
        const int n = vformat(f, out, args, limit);
        ASSERT_TRUE(out_arena.canary_intact()) << "wrote before out";
        ASSERT_EQ(static_cast<size_t>(n), std::strlen(out));
        ASSERT_LE(n, limit);
        if (!plain)
            return;   // escapes change the text; the invariants above hold all the same
        // When the text does not fit, the output must be a prefix of it and may fall short of the
        // limit by at most one byte.
        if (want.size() <= static_cast<size_t>(limit)) {
            ASSERT_EQ(std::string(out), want);
        } else {
            ASSERT_EQ(want.compare(0, static_cast<size_t>(n), out), 0) << "not a prefix";
            ASSERT_GE(n + 1, limit) << "cut more than one byte short";
        }

        // The record family measures exactly, then writes the same text.
        string_params *rec = os_InitStringParams(args);
        ASSERT_NE(rec, nullptr);
        int length = -1;
        const int32_t rc = os_ftGetMessageLength(f, rec, &length);
        // Measuring a rejected format reports the bad reference rather than a length.
        ASSERT_EQ(rc, m.rejected ? OS_RC_BAD_PARAM_REF : OS_RC_SUCCESS);
        if (!m.rejected) {
            ASSERT_EQ(static_cast<size_t>(length), measured);
        }
        char *out2 = out_arena.reserve(want.size() + 1);
        // Given exactly the expected length, writing must return the same code as measuring and
        // produce the same text, the error text included when the format is rejected.
        ASSERT_EQ(os_FormatString(f, out2, rec, static_cast<unsigned>(want.size())), rc);
        ASSERT_EQ(std::string(out2), want);
    });
}

} // namespace
