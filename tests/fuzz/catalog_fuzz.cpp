// Catalog files against a model of the line rules: the load's status, and for a loaded
// catalog every message by id and name, formatted with os_format_msg, compared with the
// same text formatted directly. Message formats are thereby fuzzed through the catalog too.
#include "fuzz.h"
#include "lwtemp.h"

#include <climits>
#include <map>

namespace {

// Two lists of pieces handed to fuzz::run: whole catalog fragments covering directives, quoting,
// comments and bad lines, and short tokens including numbers at and just past the 32-bit limits.
const fuzz::Grammar kCatalogs{
    {"", "// comment\n\nM1=one\nM2=\"  two  \"\n", "#VERS=6.0\nA=a\n", "#BASE=x=100\nA=%1 b\nB=%_1_ld\n",
     "A=1\n#BASE=x=1\n", "A=1\n#BASE=x=2\nB=2\n", "#LOWEST=5\n#HIGHEST_ID=9\nX=y\n", "#BOGUS\n",
     "noequals\n", "#BASE=x\n", "#BASE=x=12ab\n", "#BASE=x=\nZ=zero\n", "A=1\n#VERS=6.0\n",
     "N=\"\n", "  lead=spaces  \t\r\n", "/single=slash\n", "A=\x95\x5C\"\n", "A=tab\\t%%\\n\r\nB=\"q\x82\"\"\n"},
    {"\n", "\r\n", "=", "\"", "#VERS=", "#BASE=", "#BASE=b=", "#LOWEST=", "//", "%1", "%_2_s", "\\n",
     "2147483647", "-2147483648", "4294967296", "   ", "\t", "\x82\xA0", "\x95\x5C", "M=", "#"},
};

// One message the model expects: its id in file order, the name before the first '=', and the text
// after it with one pair of enclosing quotes removed; the id is 64-bit so ids past INT_MAX stay
// visible.
struct Msg {
    int64_t id;
    std::string name;
    std::string text;
};

// The model's verdict: rc is the first error the line rules hit, and msgs is only compared when rc
// is OS_RC_SUCCESS.
struct Outcome {
    int32_t rc = OS_RC_SUCCESS;
    std::vector<Msg> msgs;
    bool ids_in_range = true;   // every id fits 32 bits (the loader counts in int)
};

bool starts(const std::string &s, const char *prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

// The last character of s as the character walk sees it.
bool last_char_is_quote(const std::string &s)
{
    // With DBCS on, a lead byte takes the next byte with it, so a '"' trail byte is never the last
    // character; a lead byte just before the terminator is taken alone.
    const char *last = nullptr;
    for (const char *p = s.c_str(); *p != '\0';) {
        last = p;
        p += (os_is_dbcs_on() && ::IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1] != '\0') ? 2 : 1;
    }
    return last != nullptr && last[0] == '"' && last[1] == '\0';
}

// Models the #BASE number: leading whitespace, an optional sign, then digits only, fitting int;
// "12ab" fails at 'a', "" reads 0, spaces alone fail.
bool parse_base(const std::string &rest, int64_t *value)
{
    size_t i = 0;
    while (i < rest.size() && std::strchr(" \t\n\v\f\r", rest[i]) != nullptr)
        ++i;
    if (i == rest.size()) {
        *value = 0;
        return i == 0;    // an empty number reads as 0; spaces alone are no number
    }
    bool negative = false;
    if (rest[i] == '+' || rest[i] == '-')
        negative = rest[i++] == '-';
    if (i == rest.size())
        return false;
    int64_t v = 0;
    for (; i < rest.size(); ++i) {
        if (rest[i] < '0' || rest[i] > '9')
            return false;
        v = v * 10 + (rest[i] - '0');
        // Capping at INT_MAX + 1 lets "-2147483648" through (negated to INT_MIN) while stopping
        // "4294967296" before v could overflow.
        if (v > static_cast<int64_t>(INT_MAX) + 1)
            return false;
    }
    v = negative ? -v : v;
    if (v > INT_MAX || v < INT_MIN)
        return false;
    *value = v;
    return true;
}

// Replays the loader's line rules over file and returns at the first failing line with that line's
// code.
Outcome model(const std::string &file, const char *version)
{
    Outcome o;
    // Text mode: CR LF becomes LF.
    std::string data;
    // Only CR before LF is dropped; a lone CR survives and is trimmed later if it ends a line.
    for (size_t i = 0; i < file.size(); ++i)
        if (!(file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n'))
            data += file[i];
    bool first = true;
    bool have_prev = false;
    int64_t prev_high = 0;
    int64_t low = 1, high = 0;
    size_t pos = 0;
    while (pos < data.size()) {
        size_t end = data.find('\n', pos);
        const bool has_end = end != std::string::npos;
        if (!has_end)
            end = data.size();
        std::string line = data.substr(pos, end - pos);
        pos = has_end ? end + 1 : end;
        // Length is taken after CR LF collapses and before trimming, so a 511-character line
        // fails.
        if (line.size() > 510) {
            o.rc = OS_RC_CAT_LINE_TOO_LONG;
            return o;
        }
        // Only trailing whitespace goes: "  lead=spaces" keeps the name "  lead".
        while (!line.empty() && std::strchr(" \t\r\n", line.back()) != nullptr)
            line.pop_back();
        // These lines are skipped without clearing first, so a comment may precede #VERS.
        if (line.empty() || starts(line, "//") || starts(line, "#LOWEST=") ||
            starts(line, "#HIGHEST=") || starts(line, "#HIGHEST_ID=") || starts(line, "#LOWEST_ID="))
            continue;
        if (starts(line, "#VERS=")) {
            // #VERS must come before any message or #BASE ("A=1\n#VERS=6.0" fails), and its text
            // is compared only when a non-empty version is asked for.
            if (!first || (version != nullptr && *version != '\0' && line.substr(6) != version)) {
                o.rc = OS_RC_CAT_VERSION;
                return o;
            }
            first = false;
            continue;
        }
        if (starts(line, "#BASE=")) {
            // The search starts past "#BASE=", so a second '=' is needed: "#BASE=x" fails with
            // OS_RC_CAT_NO_EQUALS.
            const size_t eq = line.find('=', 6);
            if (eq == std::string::npos) {
                o.rc = OS_RC_CAT_NO_EQUALS;
                return o;
            }
            int64_t number = 0;
            if (!parse_base(line.substr(eq + 1), &number)) {
                o.rc = OS_RC_CAT_BAD_BASE;
                return o;
            }
            // Only a range holding messages bounds the next base: "A=1\n#BASE=x=1" fails since
            // prev_high 1 >= 1, while "A=1\n#BASE=x=2\nB=2" gives B the id 2.
            if (high >= low) {          // the current range holds messages: a new one
                have_prev = true;
                prev_high = high;
            }
            if (have_prev && prev_high >= number) {
                o.rc = OS_RC_CAT_RANGE_ORDER;
                return o;
            }
            // high sits one below low so the range is empty and the next message gets id number.
            low = number;
            high = number - 1;
            first = false;
            continue;
        }
        // Any other line starting with '#', such as "#BOGUS", is refused.
        if (line[0] == '#') {
            o.rc = OS_RC_CAT_BAD_DIRECTIVE;
            return o;
        }
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            o.rc = OS_RC_CAT_NO_EQUALS;
            return o;
        }
        std::string text = line.substr(eq + 1);
        // Quotes come off only when the text both starts and, by the character walk, ends with
        // '"'; a lone '"' (as in N=") becomes empty text.
        if (!text.empty() && text[0] == '"' && last_char_is_quote(text))
            text = text.size() == 1 ? std::string() : text.substr(1, text.size() - 2);
        ++high;
        // An id outside int only clears ids_in_range; the model carries on.
        if (high > INT_MAX || high - 1 < INT_MIN)
            o.ids_in_range = false;
        o.msgs.push_back({high, line.substr(0, eq), text});
        first = false;
    }
    return o;
}

// Eighteen string pointers: enough for nine parameters of any kind.
const char *const kStrings[] = {"s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8", "s9",
                                "t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8", "t9"};

int32_t format_msg(msg_catalog *cat, int id, const char *name, char **text, va_list args)
{
    return os_vformat_msg(cat, id, name, 0, -1, text, args);
}

TEST(Fuzz, CatalogFiles)
{
    lwtest::TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir / "fuzz.msg";
    fuzz::Arena args_arena, out_arena;
    fuzz::Rng rng(5);
    const char *const kVersions[] = {nullptr, "", "6.0", "1.0"};
    fuzz::run("catalog", kCatalogs, 600, [&](const std::string &input) {
        ASSERT_TRUE(lwtest::TempDir::write(path, input));
        const char *version = kVersions[rng.below(4)];
        // A non-null start value proves a failed load resets the pointer.
        msg_catalog *cat = reinterpret_cast<msg_catalog *>(1);
        const int32_t rc = os_load_msgs(&cat, path.c_str(), version, 1);
        // Bytes the text-mode reader treats specially (NUL, Ctrl-Z) get the invariants only.
        const bool exact = input.find_first_of(std::string("\0\x1A", 2)) == std::string::npos;
        if (rc != OS_RC_SUCCESS) {
            ASSERT_EQ(cat, nullptr);
            ASSERT_TRUE(os_rc_is_layer_code(rc));
            if (exact) {
                ASSERT_EQ(rc, model(input, version).rc);
            }
            return;
        }
        ASSERT_NE(cat, nullptr);
        // An empty Outcome leaves nothing to check when the input is not exact.
        const Outcome o = exact ? model(input, version) : Outcome{};
        if (exact) {
            ASSERT_EQ(o.rc, OS_RC_SUCCESS);
        }
        va_list args = args_arena.place(kStrings, sizeof kStrings);
        // At most 40 messages, and none once any id left int.
        const size_t checked = std::min<size_t>(o.ids_in_range ? o.msgs.size() : 0, 40);
        for (size_t k = 0; k < checked; ++k) {
            const Msg &m = o.msgs[k];
            char *text = nullptr;
            const int32_t frc = format_msg(cat, static_cast<int>(m.id), m.name.c_str(), &text, args);
            ASSERT_NE(text, nullptr);
            char *direct = out_arena.reserve(64 * 1024);
            // The same text formatted without the catalog; a catalog failure must be
            // OS_RC_BAD_PARAM_REF.
            os_vFormatParameterizedString(m.text.c_str(), direct, args, 64 * 1024 - 1);
            if (frc == OS_RC_SUCCESS) {
                ASSERT_STREQ(text, direct) << "id " << m.id;
            } else {
                ASSERT_EQ(frc, OS_RC_BAD_PARAM_REF) << "id " << m.id;
            }
            os_format_msg_free(&text);
            // A name differing by an appended '~' must be refused for the same id.
            ASSERT_EQ(format_msg(cat, static_cast<int>(m.id), (m.name + "~").c_str(), &text, args),
                      OS_RC_MSG_NAME_MISMATCH);
            os_format_msg_free(&text);
        }
        if (exact && o.ids_in_range) {
            char *text = nullptr;
            // One past the last id, or 1 when the catalog is empty, must not be found.
            const int64_t past = o.msgs.empty() ? 1 : o.msgs.back().id + 1;
            if (past <= INT_MAX) {
                ASSERT_EQ(format_msg(cat, static_cast<int>(past), nullptr, &text, args), OS_RC_MSG_NOT_FOUND);
                os_format_msg_free(&text);
            }
        }
        // Freeing must succeed and null the caller's pointer.
        ASSERT_EQ(os_free_msgs(&cat), OS_RC_SUCCESS);
        ASSERT_EQ(cat, nullptr);
    });
}

} // namespace
