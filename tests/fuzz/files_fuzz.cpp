// Command lines and String2File texts against models of their rules: the command line's
// quoting and the escaped file text, with File2String giving the same text back.
#include "fuzz.h"
#include "lwtemp.h"

namespace {

// A double-byte character as the locale reads it: a lead byte before a byte that cannot
// be its trail byte (a line feed, say) stands alone.
size_t step(const char *p) { return os_char_len(p, 2) == 2 ? 2 : 1; }

// The character's own length is passed, so a double-byte character is judged whole rather than by
// its lead byte.
bool space_at(const char *p) { return os_is_char_space(p, static_cast<int>(step(p))) != 0; }

// The result the model expects: a status code and, when that is SUCCESS, the arguments without
// argv[0].
struct Split {
    int32_t rc = OS_RC_SUCCESS;
    std::vector<std::string> args;
};

// Arguments are split at spaces. A quoted argument must end at a quote followed by a space or the
// end of the line, so "\"a\"b" gives BAD_QUOTE. A quote inside an unquoted argument, as in "a\"b",
// also gives BAD_QUOTE.
Split split_model(const std::string &line)
{
    Split s;
    const char *p = line.c_str();
    for (;;) {
        while (*p != '\0' && space_at(p))
            p += step(p);
        if (*p == '\0')
            return s;
        std::string arg;
        if (*p == '"') {
            ++p;
            while (*p != '\0' && *p != '"') {
                arg.append(p, step(p));
                p += step(p);
            }
            // Reaching the terminator means the quote was never closed.
            if (*p == '\0' || (p[1] != '\0' && !space_at(p + 1))) {
                s.rc = OS_RC_BAD_QUOTE;
                return s;
            }
            ++p;
        } else {
            while (*p != '\0' && !space_at(p)) {
                if (*p == '"') {
                    s.rc = OS_RC_BAD_QUOTE;
                    return s;
                }
                arg.append(p, step(p));
                p += step(p);
            }
        }
        // When 998 arguments are already stored, a 999th gives TOO_MANY_ARGS; argv[0] is not
        // counted.
        if (s.args.size() == 998) {
            s.rc = OS_RC_TOO_MANY_ARGS;
            return s;
        }
        s.args.push_back(arg);
    }
}

const fuzz::Grammar kCommandLines{
    {"", "a b c", "\"a b\" c", "\"\"", "a\"b", "\"a\"b", "\"open", "  lead  trail  ", "\\\\srv\\x \"C:\\P F\\\"",
     "\x95\x5C \"\x82\xA0\"", "\x81\x40x\x81\x40y", "\t\ta\v"},
    {" ", "\"", "\"\"", "\t", "\x81\x40", "\x95\x5C", "\x82\xA0", "a", "\\", "\"x y\""},
};

TEST(Fuzz, CommandLines)
{
    fuzz::Arena arena;
    char module[OS_PATH_SIZE];
    // The module name is the expected argv[0].
    ASSERT_NE(os_get_module_file_name(module, 1), nullptr);
    fuzz::run("cmdline", kCommandLines, 3000, [&](const std::string &input) {
        const char *line = arena.place_text(input);
        const Split want = split_model(line);
        // Sentinels: on failure the call must set argc to 0 and argv to null.
        unsigned argc = 77;
        char **argv = reinterpret_cast<char **>(1);
        const int32_t rc = os_convert_cmdline_to_argv(line, &argc, &argv);
        ASSERT_EQ(rc, want.rc);
        if (rc != OS_RC_SUCCESS) {
            ASSERT_EQ(argc, 0u);
            ASSERT_EQ(argv, nullptr);
            return;
        }
        ASSERT_EQ(argc, want.args.size() + 1);
        ASSERT_STREQ(argv[0], module);
        for (size_t i = 0; i < want.args.size(); ++i)
            ASSERT_EQ(std::string(argv[i + 1]), want.args[i]) << "argument " << i + 1;
        // argv holds argc entries and then a null terminator.
        ASSERT_EQ(argv[argc], nullptr);
        int count = static_cast<int>(argc);
        // Freeing must reset the caller's pointer to null.
        os_free_cmdline_argc_argv(&count, &argv);
        ASSERT_EQ(argv, nullptr);
    });
}

const fuzz::Grammar kEscapedFiles{
    {"", "plain", "a\\nb\\rc\\0d\\\\e", "\\", "bad\\x", "\\\\\\", "\x95\x5C" "n"},
    {"\\", "\\0", "\\n", "\\r", "\\\\", "\\q", "\x95\x5C", "\n"},
};

TEST(Fuzz, String2FileTexts)
{
    lwtest::TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir / "out.bin";
    fuzz::Arena arena;
    fuzz::run("string2file", kEscapedFiles, 800, [&](const std::string &input) {
        const char *text = arena.place_text(input);
        // The bytes the text stands for, up to the first backslash that starts no escape.
        std::string want;
        int32_t want_rc = OS_RC_SUCCESS;
        for (const char *p = text; *p != '\0'; ++p) {
            if (*p != '\\') {
                want += *p;
                continue;
            }
            const char n = p[1];
            if (n == '0') want += '\0';
            else if (n == 'n') want += '\n';
            else if (n == 'r') want += '\r';
            else if (n == '\\') want += '\\';
            else {
                want_rc = OS_RC_MALFORMED;
                break;
            }
            ++p;
        }
        ASSERT_EQ(String2File(text, path.c_str()), want_rc);
        // The file is compared even on failure, because the bytes before the bad escape must
        // already be written.
        ASSERT_EQ(lwtest::TempDir::read(path), want);
        if (want_rc == OS_RC_SUCCESS) {
            char *back = File2String(path.c_str());
            ASSERT_NE(back, nullptr);
            // Only NUL, LF, CR and the backslash are escaped, so "a\\rb" written by String2File
            // reads back as the same text.
            std::string canonical;   // the text File2String writes for those bytes
            for (char c : want)
                canonical += c == '\0' ? "\\0" : c == '\n' ? "\\n" : c == '\r' ? "\\r" : c == '\\' ? "\\\\" : std::string(1, c);
            ASSERT_EQ(std::string(back), canonical);
            File2StringFree(back);
        }
    });
}

} // namespace
