/*
 * Tests the two strings-file readers and their array helpers, using fixture files from the source
 * tree and temporary files made per test. Each read goes through read_plain or read_multi, which
 * preset both outputs to values a failing call must overwrite. finish_read then collects the
 * strings through contents and frees the array, checking that it comes back null. In these tests
 * flag 2 makes the first line a string count, and flag 8 keeps only the text after a separator.
 */
#include "os/core/os_layer.h"
#include "os/core/win32.h"

#include "lwtemp.h"
#include "lwtest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Fixture directory under the source tree, joined with backslashes; names are appended to it
// directly.
const std::string kData = std::string(LW_SOURCE_DIR) + "\\tests\\msg\\data\\";
// Separator between the id and the texts of a multi-language line, as the tests build those lines.
const char kSep[] = "#~Sep@#";

// The strings of an array, checking that it ends with its null entry right after last.
Strings contents(char **array, int last)
{
    // Stays empty for a null array, which is what a failed read leaves.
    Strings out;
    if (array == nullptr)
        return out;
    // Reads indices 0..last inclusive, so last is the index of the final string, not a count; last
    // 2 reads three strings.
    for (int i = 0; i <= last; ++i) {
        EXPECT_NE(array[i], nullptr) << i;
        // Stops at an unexpected null so the loop never reads past a short array.
        if (array[i] == nullptr)
            return out;
        out.push_back(array[i]);
    }
    // The entry right after the final string must be the terminating null.
    EXPECT_EQ(array[last + 1], nullptr);
    return out;
}

// One read of a strings file: status, strings, and the array released.
struct Read {
    // Status returned by the reader.
    int32_t rc;
    // Left empty unless rc is OS_RC_SUCCESS.
    Strings strings;
};

// The result of one read: its strings on success; on failure the outputs it must reset.
// The array is released either way and must come back null.
Read finish_read(int32_t rc, char **array, int last)
{
    Read r{rc, {}};
    // Only a successful read is walked; a failing one must have reset the preset outputs to null
    // and -1.
    if (rc == OS_RC_SUCCESS) {
        r.strings = contents(array, last);
    } else {
        EXPECT_EQ(array, nullptr);
        EXPECT_EQ(last, -1);
    }
    // Freed on both paths, so a failed read that left an array behind still gets released and
    // checked.
    os_free_strings_array(&array);
    EXPECT_EQ(array, nullptr);
    return r;
}

Read read_plain(const std::string &file, unsigned flags, const char *sep = "")
{
    // A non-null value that is never dereferenced: it only proves that a failing read writes null
    // here.
    char **array = reinterpret_cast<char **>(1);
    // Like the array, a value a failing read must replace with -1.
    int last = 99;
    const int32_t rc = os_read_strings_file(&array, file.c_str(), flags, sep, &last);
    return finish_read(rc, array, last);
}

Read read_multi(const std::string &file, unsigned flags, int lang)
{
    char **array = reinterpret_cast<char **>(1);
    int last = 99;
    const int32_t rc = os_read_multi_lang_strings_file(&array, file.c_str(), flags, lang, &last);
    return finish_read(rc, array, last);
}

// Numbered lines, each ending in "\n": lines(2) is "line0\nline1\n".
std::string lines(int n, const char *prefix = "line")
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += prefix + std::to_string(i) + "\n";
    return s;
}

class StringsFile : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tmp_.ok()); }
    // Each call makes a new name (s1, s2, ...), so the cases of one test never share a file.
    std::string file(const std::string &content) { return tmp_.file("s" + std::to_string(++n_), content); }
    lwtest::TempDir tmp_;
    int n_ = 0;
};

TEST_F(StringsFile, PlainFixtureSkipsOnlyEmptyLines)
{
    // Flag 0: only empty lines are dropped, so a whitespace-only line and a leading tab survive.
    const Read r = read_plain(kData + "plain_strings.txt", 0);
    EXPECT_EQ(r.rc, OS_RC_SUCCESS);
    EXPECT_EQ(r.strings, (Strings{"alpha", "\tbeta gamma", "   "}));

    char **array = nullptr;
    // Same file through os_init_strings_array, which gives no last index, so contents is called
    // with the known last index 2.
    EXPECT_EQ(os_init_strings_array(&array, (kData + "plain_strings.txt").c_str(), 0, ""),
              OS_RC_SUCCESS);
    EXPECT_EQ(contents(array, 2), (Strings{"alpha", "\tbeta gamma", "   "}));
    os_free_strings_array(&array);
}

TEST_F(StringsFile, CountLine)
{
    struct Case {
        const char *name;
        std::string content;
        int32_t rc;
        Strings strings;
    } const cases[] = {
        {"reads the count", "2\na\nb\nc\n", OS_RC_SUCCESS, {"a", "b"}},
        {"blank lines not counted", "2\r\n\r\na\r\n\r\nb\r\n", OS_RC_SUCCESS, {"a", "b"}},
        {"too few", "2\na\n", OS_RC_WRONG_STRING_COUNT, {}},
        {"white space, sign, tail", "  +2 strings\na\nb\n", OS_RC_SUCCESS, {"a", "b"}},
        {"empty file", "", OS_RC_UNEXPECTED_EOF, {}},
        {"garbage counts 0", "many\na\n", OS_RC_SUCCESS, {}},
        {"negative", "-1\na\n", OS_RC_WRONG_STRING_COUNT, {}},
        {"more than memory", "99999999999999999999999\na\n", OS_RC_NO_MEMORY_ARRAY, {}},
    };
    // Each case gets its own file and flag 2, so the first line is taken as the count.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Expected results: CRLF blank lines are not counted, leading blanks, a sign and trailing
        // words around the count are accepted, a non-numeric count reads as 0, and a huge count
        // fails on allocation rather than on the count.
        const Read r = read_plain(file(c.content), 2);
        EXPECT_EQ(r.rc, c.rc);
        EXPECT_EQ(r.strings, c.strings);
    }
}

TEST_F(StringsFile, AtMost1023StringsWithoutCount)
{
    // Without the count flag, 1023 lines is the most accepted; 1024 is refused as a wrong count.
    const Read fits = read_plain(file(lines(1023)), 0);
    EXPECT_EQ(fits.rc, OS_RC_SUCCESS);
    ASSERT_EQ(fits.strings.size(), 1023u);
    EXPECT_EQ(fits.strings.back(), "line1022");
    EXPECT_EQ(read_plain(file(lines(1024)), 0).rc, OS_RC_WRONG_STRING_COUNT);
    // An empty file without the count flag yields no strings.
    EXPECT_EQ(read_plain(file(""), 0).strings, Strings{});
}

TEST_F(StringsFile, Separator)
{
    const std::string f = file("key=value\nno separator\nk2==v2\nend=\nitem- text\n");
    // Flag 8 keeps what follows the first "=": "k2==v2" gives "=v2", "end=" gives an empty string,
    // and a line without "=" stays whole.
    EXPECT_EQ(read_plain(f, 8, "=").strings,
              (Strings{"value", "no separator", "=v2", "", "item- text"}));
    // An empty separator stands for "- ", skipped like any other.
    EXPECT_EQ(read_plain(f, 8, "").strings,
              (Strings{"key=value", "no separator", "k2==v2", "end=", "text"}));
    // Without flag 8 the separator is ignored even when given.
    EXPECT_EQ(read_plain(f, 0, "=").strings.front(), "key=value") << "the flag is off";
    // A 31-character separator is accepted and a 32-character one is refused as an invalid
    // argument.
    EXPECT_EQ(read_plain(f, 8, std::string(31, '#').c_str()).rc, OS_RC_SUCCESS);
    EXPECT_EQ(read_plain(f, 8, std::string(32, '#').c_str()).rc, OS_RC_INVALID_ARG);
}

TEST_F(StringsFile, BadArguments)
{
    const std::string f = file("a\n");
    char **array = nullptr;
    int last = 0;
    // A null separator is refused, unlike the empty one that means "- ".
    EXPECT_EQ(os_read_strings_file(&array, f.c_str(), 0, nullptr, &last), OS_RC_INVALID_ARG);
    EXPECT_EQ(os_read_strings_file(nullptr, f.c_str(), 0, "", &last), OS_RC_INVALID_ARG);
    EXPECT_EQ(os_read_strings_file(&array, nullptr, 0, "", &last), OS_RC_NO_FILE_NAME);
    EXPECT_EQ(os_read_strings_file(&array, (tmp_ / "missing").c_str(), 0, "", &last),
              OS_RC_CANNOT_OPEN);
    // The last-index output may be null; the array is still filled and must be freed.
    EXPECT_EQ(os_read_strings_file(&array, f.c_str(), 0, "", nullptr), OS_RC_SUCCESS);
    os_free_strings_array(&array);
    EXPECT_EQ(os_init_strings_array(&array, nullptr, 0, ""), OS_RC_NO_FILE_NAME);
    // Freeing through a null pointer, and freeing an array that is already null, both succeed.
    EXPECT_EQ(os_free_strings_array(nullptr), OS_RC_SUCCESS);
    array = nullptr;
    EXPECT_EQ(os_free_strings_array(&array), OS_RC_SUCCESS);
}

// A line longer than the 512-byte buffer is read in pieces of 511 bytes.
TEST_F(StringsFile, LongLineComesInPieces)
{
    // 1200 bytes split as 511 + 511 + 178; the line after the long one comes back whole.
    const Read r = read_plain(file(std::string(1200, 'a') + "\nshort\n"), 0);
    EXPECT_EQ(r.strings,
              (Strings{std::string(511, 'a'), std::string(511, 'a'), std::string(178, 'a'), "short"}));
}

// A piece never ends in the first byte of a double-byte character: that byte opens the
// next piece.
TEST_F(StringsFile, LongLineIsNotCutInsideACharacter)
{
    LW_REQUIRE_DBCS();
    if (lwtest::system_acp() != 932)
        GTEST_SKIP() << "the text is code page 932";
    std::string wide;
    for (int i = 0; i < 10; ++i)
        wide += "\x88\x9F";
    // The first 511-byte piece would end on the lead byte of the first pair at offset 510, so it
    // stops at 510 and the 20 bytes of pairs form the next piece.
    const Read r = read_plain(file(std::string(510, 'a') + wide + "\n"), 0);
    EXPECT_EQ(r.strings, (Strings{std::string(510, 'a'), wide}));
}

// Bytes that are not text (NULs, broken pairs, control bytes) read without faults: a NUL
// ends what a line gives, and the text-mode end-of-file byte ends the file.
TEST_F(StringsFile, FileThatIsNotText)
{
    // A NUL ends the first line at "ab", the all-NUL line gives nothing, and the 0x1A in "x\x1Ay"
    // ends the file before "after" and the tail.
    static const char kHead[] = "ab\0cd\n\xFF\xFE\x88\n\0\0\0\nx\x1Ay\nafter\n";
    std::string bytes(kHead, sizeof kHead - 1);
    for (int i = 0; i < 4096; ++i)
        bytes += static_cast<char>((i * 7919) & 0xFF);
    const Read r = read_plain(file(bytes), 0);
    EXPECT_EQ(r.rc, OS_RC_SUCCESS);
    ASSERT_GE(r.strings.size(), 2u);
    EXPECT_EQ(r.strings[0], "ab");
    EXPECT_EQ(r.strings[1], "\xFF\xFE\x88");
    // The same bytes hold no multi-language separator, so the multi-language reader rejects the
    // file as corrupt.
    const Read multi = read_multi(file(bytes), 0, 1);
    EXPECT_EQ(multi.rc, OS_RC_CORRUPT_FILE);
}

TEST_F(StringsFile, MultiLanguageFixture)
{
    const std::string f = kData + "multi_lang_strings.txt";
    // Language 1 selects the first text after the id; language 3 selects the second.
    const Read english = read_multi(f, 0, 1);
    EXPECT_EQ(english.rc, OS_RC_SUCCESS);
    EXPECT_EQ(english.strings, (Strings{"Hello", "C:\\dir", "a"}));
    // The Japanese texts, in code page 932; the second holds trail bytes 0x5C.
    const Read japanese = read_multi(f, 0, 3);
    EXPECT_EQ(japanese.rc, OS_RC_SUCCESS);
    EXPECT_EQ(japanese.strings,
              (Strings{"\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD",
                       "\x95\x5C\x8E\xA6\\\x83t\x83H\x83\x8B\x83_",
                       std::string("b") + kSep + "c"}));
}

TEST_F(StringsFile, MultiLanguageLines)
{
    // An id followed by two texts; which text is returned depends on the language.
    const std::string two = std::string("x") + kSep + "one" + kSep + "eins\n";
    struct Case {
        const char *name;
        std::string content;
        unsigned flags;
        int lang;
        int32_t rc;
        Strings strings;
    } const cases[] = {
        {"single separator, English", std::string("id") + kSep + "text\n", 0, 1, OS_RC_SUCCESS, {"text"}},
        {"single separator, Japanese", std::string("id") + kSep + "text\n", 0, 3, OS_RC_CORRUPT_FILE, {}},
        {"no separator", "id text\n", 0, 1, OS_RC_CORRUPT_FILE, {}},
        {"blank text", std::string("id") + kSep + "   \r\n", 0, 1, OS_RC_CORRUPT_FILE, {}},
        {"empty second text", std::string("id") + kSep + "a" + kSep + "\n", 0, 3, OS_RC_CORRUPT_FILE, {}},
        {"leading space kept", std::string("id") + kSep + "  a\n", 0, 1, OS_RC_SUCCESS, {"  a"}},
        {"other languages take the first", two, 0, 7, OS_RC_SUCCESS, {"one"}},
        {"count above the entries", "2\n" + two, 2, 1, OS_RC_SUCCESS, {"one"}},
        {"count filled", "2\n" + two + two, 2, 1, OS_RC_WRONG_STRING_COUNT, {}},
        {"garbage count", "x\n" + two, 2, 1, OS_RC_WRONG_STRING_COUNT, {}},
        {"negative count", "-5\n" + two, 2, 1, OS_RC_WRONG_STRING_COUNT, {}},
        {"empty file", "", 0, 1, OS_RC_SUCCESS, {}},
        {"empty file, count", "", 2, 1, OS_RC_UNEXPECTED_EOF, {}},
    };
    // Expected: language 3 needs a second text, blank or empty texts are corrupt, leading spaces
    // are kept, and any language other than 3 takes the first text.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // With flag 2 a count above the entries read is accepted, but count 2 with two entries is
        // refused; unlike the plain reader, non-numeric and negative counts are refused.
        const Read r = read_multi(file(c.content), c.flags, c.lang);
        EXPECT_EQ(r.rc, c.rc);
        EXPECT_EQ(r.strings, c.strings);
    }
}

TEST_F(StringsFile, MultiLanguageFileNames)
{
    // Both a missing file and a directory give OS_RC_NOT_EXIST, not the plain reader's
    // OS_RC_CANNOT_OPEN.
    EXPECT_EQ(read_multi(tmp_ / "missing", 0, 1).rc, OS_RC_NOT_EXIST);
    EXPECT_EQ(read_multi(tmp_.path(), 0, 1).rc, OS_RC_NOT_EXIST) << "a directory";
    // A 2100-character name is refused before any open.
    EXPECT_EQ(read_multi(tmp_.path() + "\\" + std::string(2100, 'n'), 0, 1).rc,
              OS_RC_PATH_TOO_LONG);
    char **array = nullptr;
    int last = 0;
    EXPECT_EQ(os_read_multi_lang_strings_file(&array, nullptr, 0, 1, &last), OS_RC_NO_FILE_NAME);
    EXPECT_EQ(os_read_multi_lang_strings_file(nullptr, "x", 0, 1, &last), OS_RC_INVALID_ARG);

    // A relative name is looked up in the "dat" directory beside the module's directory
    // (no module of the layer's default name is loaded, so the executable's).
    char exe[MAX_PATH];
    ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string dat = exe;
    // Drops the executable's name, then one directory more: C:\x\bin\t.exe becomes C:\x, and then
    // C:\x\dat.
    dat = dat.substr(0, dat.rfind('\\'));
    dat = dat.substr(0, dat.rfind('\\')) + "\\dat";
    // The process id in the name keeps concurrent runs from using the same file.
    const std::string name = "lw-strings-" + std::to_string(::GetCurrentProcessId()) + ".txt";
    ::CreateDirectoryA(dat.c_str(), nullptr);
    ASSERT_TRUE(lwtest::TempDir::write(dat + "\\" + name, std::string("id") + kSep + "found\n"));
    // A bare name, so the reader must find it in the dat directory.
    const Read r = read_multi(name, 0, 1);
    ::DeleteFileA((dat + "\\" + name).c_str());
    EXPECT_EQ(r.rc, OS_RC_SUCCESS);
    EXPECT_EQ(r.strings, Strings{"found"});
}

} // namespace
