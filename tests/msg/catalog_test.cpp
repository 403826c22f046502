/*
 * Tests the message-catalog loader and its release call through a fixture that writes catalog
 * bytes into a temporary directory, loads them, and reads texts back through the shared message
 * helper. Each load frees the previous catalog first, and TearDown requires the last free to
 * succeed, so one test body can reload many times. A failing load is expected to leave the handle
 * null. Parameterized cases cover each parse error code. The other tests cover version checks,
 * language suffixes with English fallback, missing files, damaged handles, the library's own
 * catalog and double-byte texts.
 */
#include "msg/catfixture.h"

#include "lwtest.h"

#include <string>

namespace {

using msgtest::CatalogDir;
using msgtest::message;

class Catalog : public CatalogDir {
protected:
    // Loads bytes written as "t.msg" (a name with an extension: no language suffix).
    int32_t load(const std::string &bytes, const char *version = nullptr)
    {
        // Releases the previous load so reloads in one test do not accumulate; a null handle frees
        // with success, as CatalogFree shows.
        os_free_msgs(&cat_);
        return os_load_msgs(&cat_, write("t.msg", bytes).c_str(), version, OS_LANG_ENGLISH);
    }
    void TearDown() override
    {
        // Runs even when the last load failed, because freeing a null handle also returns success.
        EXPECT_EQ(os_free_msgs(&cat_), OS_RC_SUCCESS);
        CatalogDir::TearDown();
    }
    msg_catalog *cat_ = nullptr;
};

TEST_F(Catalog, IdsFollowBaseLines)
{
    // Ids count from 1 in file order, so one=1, two=2, and a #BASE=name=n line gives the next
    // message id n. The comment, #LOWEST and blank lines take no id, and the CRLF ending is
    // accepted. #BASE=Y=200 is followed at once by #BASE=Z=300, so 200 holds nothing and t gets
    // 300.
    ASSERT_EQ(load("// comment\n#VERS=6.0\n#LOWEST=whatever\none=first\r\ntwo=second\n"
                   "#BASE=X=100\nh=hundred\n\n#BASE=Y=200\n#BASE=Z=300\nt=three hundred\n",
                   "6.0"),
              OS_RC_SUCCESS);
    EXPECT_EQ(message(cat_, 1), "first");
    EXPECT_EQ(message(cat_, 2), "second");
    EXPECT_EQ(message(cat_, 100), "hundred");
    EXPECT_EQ(message(cat_, 300), "three hundred");
    EXPECT_EQ(message(cat_, 3), "rc=" + std::to_string(OS_RC_MSG_NOT_FOUND));     // gap
    EXPECT_EQ(message(cat_, 200), "rc=" + std::to_string(OS_RC_MSG_NOT_FOUND));   // re-based
    EXPECT_EQ(message(cat_, 301), "rc=" + std::to_string(OS_RC_MSG_NOT_FOUND));   // above
    // Ids start at 1, so 0 is not found.
    EXPECT_EQ(message(cat_, 0), "rc=" + std::to_string(OS_RC_MSG_NOT_FOUND));
}

TEST_F(Catalog, TextsKeepWhatTheFormatSays)
{
    // The first '=' splits the name from the text, so d's text is "x=y". Trailing spaces and tabs
    // are cut but leading spaces stay. Quotes are stripped with their inner spaces kept, and a
    // lone quote leaves an empty text. "f=" still takes id 6. The base value " +7" parses as 7, so
    // g gets 7.
    ASSERT_EQ(load("a=  lead kept, trail cut   \t\nb=\"  quoted  \"\nc=\"\nd=x=y\n/e=slash\n"
                   "f=\n#BASE=m= +7\ng=seven\n"),
              OS_RC_SUCCESS);
    EXPECT_EQ(message(cat_, 1), "  lead kept, trail cut");
    EXPECT_EQ(message(cat_, 2), "  quoted  ");
    EXPECT_EQ(message(cat_, 3), "");
    EXPECT_EQ(message(cat_, 4), "x=y");
    EXPECT_EQ(message(cat_, 5), "slash");   // a single "/" is no comment
    EXPECT_EQ(message(cat_, 6), "");
    EXPECT_EQ(message(cat_, 7), "seven");
}

TEST_F(Catalog, EmptyFileHasNoMessages)
{
    // An empty file, and a file of only comments and blank or space-only lines, both load with no
    // messages.
    ASSERT_EQ(load(""), OS_RC_SUCCESS);
    EXPECT_EQ(message(cat_, 1), "rc=" + std::to_string(OS_RC_MSG_NOT_FOUND));
    ASSERT_EQ(load("// only\n\n  \n"), OS_RC_SUCCESS);
    EXPECT_EQ(message(cat_, 1), "rc=" + std::to_string(OS_RC_MSG_NOT_FOUND));
}

TEST_F(Catalog, LineLengthLimit)
{
    // The limit counts the line's bytes without its line end: 510 loads and 511 fails.
    const std::string fits = "m=" + std::string(508, 'x');   // 510 bytes
    const std::string over = "m=" + std::string(509, 'x');   // 511 bytes
    EXPECT_EQ(load(fits + "\n"), OS_RC_SUCCESS);
    // The last line also loads without a line end.
    EXPECT_EQ(load(fits), OS_RC_SUCCESS);
    // "\r\n" is not counted toward the limit.
    EXPECT_EQ(load(fits + "\r\n"), OS_RC_SUCCESS);
    EXPECT_EQ(load(over + "\n"), OS_RC_CAT_LINE_TOO_LONG);
    // The limit is checked on every line, not only the first.
    EXPECT_EQ(load("a=b\n" + over), OS_RC_CAT_LINE_TOO_LONG);
    EXPECT_EQ(cat_, nullptr);
}

// One failing catalog: its bytes, the version the caller wants (null for none) and the expected
// return code.
struct FailCase {
    const char *name;
    const char *bytes;
    const char *version;
    int32_t rc;
};

// 4294967296 lies one past the 32-bit unsigned range. #LOWEST_ID is accepted, so the failure comes
// from #WHAT. The version line must come before any message or base, appear once and match
// case-sensitively. Each base must lie above ids already used: in BaseNotAbovePrevious, a=99 and
// c=100, so a base of 100 is refused.
const FailCase kFailCases[] = {
    {"NoEquals", "a=b\njust text\n", nullptr, OS_RC_CAT_NO_EQUALS},
    {"BaseWithoutSecondEquals", "#BASE=100\n", nullptr, OS_RC_CAT_NO_EQUALS},
    {"BaseTrailingLetters", "#BASE=x=10a\n", nullptr, OS_RC_CAT_BAD_BASE},
    {"BaseOverflow", "#BASE=x=4294967296\n", nullptr, OS_RC_CAT_BAD_BASE},
    {"BaseSignOnly", "#BASE=x=-\n", nullptr, OS_RC_CAT_BAD_BASE},
    {"UnknownDirective", "#LOWEST_ID=1\n#WHAT=1\n", nullptr, OS_RC_CAT_BAD_DIRECTIVE},
    {"LowerCaseDirective", "#vers=6.0\n", nullptr, OS_RC_CAT_BAD_DIRECTIVE},
    {"VersionMismatch", "#VERS=5.0\na=b\n", "6.0", OS_RC_CAT_VERSION},
    {"VersionCase", "#VERS=6.0a\n", "6.0A", OS_RC_CAT_VERSION},
    {"VersionAfterMessage", "a=b\n#VERS=6.0\n", "6.0", OS_RC_CAT_VERSION},
    {"SecondVersion", "#VERS=6.0\n#VERS=6.0\n", nullptr, OS_RC_CAT_VERSION},
    {"VersionAfterBase", "#BASE=x=5\n#VERS=6.0\n", nullptr, OS_RC_CAT_VERSION},
    {"BaseNotAbovePrevious", "#BASE=x=99\na=b\nc=d\n#BASE=y=100\n", nullptr, OS_RC_CAT_RANGE_ORDER},
    {"BaseBelowFirstRange", "a=b\n#BASE=x=1\n", nullptr, OS_RC_CAT_RANGE_ORDER},
    {"RebaseCheckedAgainstPrevious", "a=b\n#BASE=x=5\n#BASE=y=1\n", nullptr, OS_RC_CAT_RANGE_ORDER},
};

class CatalogFails : public Catalog, public testing::WithParamInterface<FailCase> {};

TEST_P(CatalogFails, WithItsCode)
{
    const FailCase &c = GetParam();
    EXPECT_EQ(load(c.bytes, c.version), c.rc);
    // No failed load leaves a handle behind.
    EXPECT_EQ(cat_, nullptr);
}

// Names each instance after its case, so failures report "Cases/CatalogFails.WithItsCode/NoEquals"
// and so on.
INSTANTIATE_TEST_SUITE_P(Cases, CatalogFails, testing::ValuesIn(kFailCases),
                         [](const testing::TestParamInfo<FailCase> &i) { return std::string(i.param.name); });

TEST_F(Catalog, VersionChecks)
{
    EXPECT_EQ(load("#VERS=6.0\na=b\n", "6.0"), OS_RC_SUCCESS);
    // An empty or null wanted version skips the check entirely.
    EXPECT_EQ(load("#VERS=anything\na=b\n", ""), OS_RC_SUCCESS);
    EXPECT_EQ(load("#VERS=anything\na=b\n", nullptr), OS_RC_SUCCESS);
    EXPECT_EQ(load("a=b\n", "6.0"), OS_RC_SUCCESS);   // no version line
    // a takes 100, so a second base of 100 is not above the ids already used.
    EXPECT_EQ(load("#BASE=x=100\na=b\n#BASE=y=100\nc=d\n"), OS_RC_CAT_RANGE_ORDER);
    EXPECT_EQ(load("#BASE=x=99\na=b\n#BASE=y=100\nc=d\n"), OS_RC_SUCCESS);
    EXPECT_EQ(message(cat_, 100), "d");
    // An empty base value acts as 0, so z=0, and the later base -5 lies below it.
    EXPECT_EQ(load("#BASE=empty=\nz=zero\n#BASE=neg=-5\n"), OS_RC_CAT_RANGE_ORDER);
    // Negative bases are allowed when bases ascend: -5, then 0.
    EXPECT_EQ(load("#BASE=neg=-5\nm=minus five\n#BASE=empty=\nz=zero\n"), OS_RC_SUCCESS);
    EXPECT_EQ(message(cat_, -5), "minus five");
    EXPECT_EQ(message(cat_, 0), "zero");
}

TEST_F(Catalog, LanguageSuffixAndEnglishFallback)
{
    // A name without an extension gets a language suffix. German has no file here, so it falls
    // back to errs.eng.
    write("errs.jpn", "m=japanese\n");
    write("errs.eng", "m=english\n");
    write("other.eng", "m=other english\n");
    write("named.msg.eng", "m=named fallback\n");
    const std::string errs = path("errs");
    ASSERT_EQ(os_load_msgs(&cat_, errs.c_str(), nullptr, OS_LANG_JAPANESE), OS_RC_SUCCESS);
    EXPECT_EQ(message(cat_, 1), "japanese");
    ASSERT_EQ(os_load_msgs(&cat_, errs.c_str(), nullptr, OS_LANG_GERMAN), OS_RC_SUCCESS);
    EXPECT_EQ(message(cat_, 1), "english");
    ASSERT_EQ(os_load_msgs(&cat_, path("other").c_str(), nullptr, OS_LANG_JAPANESE), OS_RC_SUCCESS);
    EXPECT_EQ(message(cat_, 1), "other english");
    // A name with an extension takes no suffix, loads whatever the language, and falls back
    // to the name with ".eng" appended.
    ASSERT_EQ(os_load_msgs(&cat_, path("named.msg").c_str(), nullptr, 99), OS_RC_SUCCESS);
    EXPECT_EQ(message(cat_, 1), "named fallback");
    // For a name that takes a suffix, an unknown language such as 99, or 0, is refused.
    EXPECT_EQ(os_load_msgs(&cat_, errs.c_str(), nullptr, 99), OS_RC_UNKNOWN_LANG);
    EXPECT_EQ(os_load_msgs(&cat_, errs.c_str(), nullptr, 0), OS_RC_UNKNOWN_LANG);
    // Sets the language that OS_LANG_REQUEST_WANTED resolves to.
    os_set_wanted_lang(OS_LANG_JAPANESE);
    ASSERT_EQ(os_load_msgs(&cat_, errs.c_str(), nullptr, OS_LANG_REQUEST_WANTED), OS_RC_SUCCESS);
    EXPECT_EQ(message(cat_, 1), "japanese");
    ASSERT_EQ(os_load_msgs(&cat_, errs.c_str(), nullptr, OS_LANG_REQUEST_OS), OS_RC_SUCCESS);
    // OS_LANG_REQUEST_OS follows os_get_os_lang; any language other than Japanese ends on the
    // English file here.
    EXPECT_EQ(message(cat_, 1), os_get_os_lang() == OS_LANG_JAPANESE ? "japanese" : "english");
}

TEST_F(Catalog, MissingFiles)
{
    // Neither the suffixed file nor the fallback exists.
    EXPECT_EQ(os_load_msgs(&cat_, path("none").c_str(), nullptr, OS_LANG_ENGLISH), OS_RC_CANNOT_OPEN);
    EXPECT_EQ(os_load_msgs(&cat_, path("none.msg").c_str(), nullptr, OS_LANG_ENGLISH), OS_RC_CANNOT_OPEN);
    // The fallback is a directory: not a regular file, and it cannot be opened either.
    std::filesystem::create_directories(path("dir.msg.eng"));
    EXPECT_EQ(os_load_msgs(&cat_, path("dir.msg").c_str(), nullptr, OS_LANG_ENGLISH), OS_RC_CANNOT_OPEN);
    EXPECT_EQ(os_load_msgs(nullptr, "x", nullptr, 1), OS_RC_INVALID_ARG);
    // A non-null handle, so only the null name is at fault.
    cat_ = reinterpret_cast<msg_catalog *>(1);
    EXPECT_EQ(os_load_msgs(&cat_, nullptr, nullptr, 1), OS_RC_INVALID_ARG);
    // Reset so the final check sees whether any later call stored a handle.
    cat_ = nullptr;
    EXPECT_EQ(os_load_msgs(&cat_, ("C:\\" + std::string(2050, 'a')).c_str(), nullptr, 1),
              OS_RC_PATH_TOO_LONG);
    EXPECT_EQ(os_load_msgs(&cat_, std::string(2048, 'a').c_str(), nullptr, 1), OS_RC_PATH_TOO_LONG);
    EXPECT_EQ(cat_, nullptr);
}

TEST(CatalogFree, NullAndDamagedHandles)
{
    EXPECT_EQ(os_free_msgs(nullptr), OS_RC_INVALID_ARG);
    msg_catalog *cat = nullptr;
    // Freeing an empty handle succeeds.
    EXPECT_EQ(os_free_msgs(&cat), OS_RC_SUCCESS);
    // Something that is no catalog: refused, nothing released, the variable cleared.
    char not_a_catalog[16] = "XYZ";
    cat = reinterpret_cast<msg_catalog *>(not_a_catalog);
    EXPECT_EQ(os_free_msgs(&cat), OS_RC_INVALID_ARG);
    EXPECT_EQ(cat, nullptr);
    cat = reinterpret_cast<msg_catalog *>(0x10);
    // A small integer address is also refused.
    EXPECT_EQ(os_free_msgs(&cat), OS_RC_INVALID_ARG);
}

// The library's own catalog, found beside the test program's directory as callers find it.
TEST(CatalogData, LoadsByNameFromTheDatDirectory)
{
    msg_catalog *cat = nullptr;
    // A bare name with a wanted version; the library's own catalog is found from the program's
    // location.
    ASSERT_EQ(os_load_msgs(&cat, "yosifs_msg", "6.0", OS_LANG_JAPANESE), OS_RC_SUCCESS);
    // Return codes double as message ids, so the success code has a text.
    EXPECT_EQ(message(cat, OS_RC_SUCCESS), "The operation completed successfully.");
    EXPECT_EQ(os_free_msgs(&cat), OS_RC_SUCCESS);
}

// Double-byte texts, with trail bytes equal to a backslash and to a quote's neighbours.
TEST_F(Catalog, DoubleByteTexts)
{
    LW_REQUIRE_DBCS();
    if (lwtest::system_acp() != 932)
        GTEST_SKIP() << "needs code page 932";
    // Both the name and the text start with a pair whose trail byte is 0x5C. The "\\n" after it is
    // still decoded as an escape, and the quoted pair is kept whole.
    ASSERT_EQ(load("\x95\x5C" "=\x95\x5C" "n\\n\n" "q=\"\x83\x5C\"\n"), OS_RC_SUCCESS);
    EXPECT_EQ(message(cat_, 1), "\x95\x5C" "n\n");
    EXPECT_EQ(message(cat_, 2), "\x83\x5C");
    char *text = nullptr;
    // Passing the double-byte name as the expected name matches id 1.
    EXPECT_EQ(os_format_msg(cat_, 1, "\x95\x5C", 0, 0, &text), OS_RC_SUCCESS);
    os_format_msg_free(&text);
}

} // namespace
