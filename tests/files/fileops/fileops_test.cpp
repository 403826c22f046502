/*
 * Exercises the OS layer's file operations on Windows: name validation, file removal, copy and
 * move with and without overwrite, last-modification times, and the conversion between a file's
 * bytes and an escaped text with File2String and String2File. Each FileOps test works in its own
 * fresh temporary directory. A test calls a layer function, then checks the files on disk through
 * read_all, the read-only helpers or Win32 directly. Results mix the layer's OS_RC codes with
 * plain Win32 error codes that some calls pass through unchanged. Tests whose names hold a code
 * page 932 double-byte character skip on other system code pages.
 */
#include "os/core/os_layer.h"
#include "os/core/handle.h"
#include "os/core/win32.h"

#include "lwtemp.h"
#include "lwtest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Returns the whole content of the file as a byte string, embedded NULs included, so binary
// results compare exactly.
std::string read_all(const std::string &path) { return lwtest::TempDir::read(path); }

bool make_read_only(const std::string &path)
{
    // Replaces every attribute with read-only alone; SetFileAttributesA returns nonzero on
    // success.
    return ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY) != 0;
}

bool is_read_only(const std::string &path)
{
    const DWORD a = ::GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, read-only included, so a missing file would pass
    // the bit test without the first check.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY) != 0;
}

class FileOps : public testing::Test {
protected:
    // A failed temporary directory stops the test here, before any path built from it is used.
    void SetUp() override { ASSERT_TRUE(tmp.ok()); }
    lwtest::TempDir tmp;
};

// ---- validators -------------------------------------------------------------------------

TEST(FileNameValidity, TrailingBackslashAndDirRules)
{
    // dos and win32 are the expected results of the DOS and Win32 validators, and
    // os_is_valid_file_name must answer as the Win32 one does.
    struct Case { const char *name; const char *path; int dos; int win32; };
    // A space in the name and a four-character extension pass the Win32 rule but fail the DOS
    // rule; a trailing backslash, a wildcard, null and empty fail both.
    const Case cases[] = {
        {"Plain", "C:\\dir\\file.txt", 1, 1},
        {"TrailingBackslash", "C:\\dir\\", 0, 0},
        {"LongName", "C:\\dir\\a long name.text", 0, 1},
        {"Wildcard", "C:\\dir\\f*.txt", 0, 0},
        {"Null", nullptr, 0, 0},
        {"Empty", "", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(os_is_valid_dos_file_name(c.path), c.dos);
        EXPECT_EQ(os_is_valid_win32_file_name(c.path), c.win32);
        EXPECT_EQ(os_is_valid_file_name(c.path), c.win32);
    }
}

TEST(FileNameValidity, TrailByteBackslashIsNoTrailingSeparator)
{
    // Under code page 932 the 0x5C after 0x95 is a trail byte, so the first name ends in a
    // character, not a separator, and is valid; only the real backslash added in the second name
    // makes it a directory path.
    LW_REQUIRE_DBCS();
    if (lwtest::system_acp() != 932)
        GTEST_SKIP() << "the name is a code page 932 character";
    EXPECT_EQ(os_is_valid_win32_file_name("C:\\dir\\\x95\x5C"), 1);
    EXPECT_EQ(os_is_valid_win32_file_name("C:\\dir\\\x95\x5C\\"), 0);
}

// ---- removal --------------------------------------------------------------------------------

TEST_F(FileOps, RemoveFile)
{
    const std::string f = tmp.file("a.txt");
    // tmp.file creates the file; the second removal finds nothing, and a null path reports
    // not-existing even with the second argument set.
    EXPECT_EQ(os_remove_file(f.c_str(), 0), OS_RC_SUCCESS);
    EXPECT_EQ(os_is_file_exist(f.c_str()), 0);
    EXPECT_EQ(os_remove_file(f.c_str(), 0), OS_RC_NOT_EXIST);
    EXPECT_EQ(os_remove_file(nullptr, 1), OS_RC_NOT_EXIST);
    // A directory is no file to remove and stays.
    const std::string d = tmp.dir("d");
    // A directory is refused even with the second argument set and is left in place.
    EXPECT_EQ(os_remove_file(d.c_str(), 1), OS_RC_NOT_EXIST);
    EXPECT_EQ(os_is_dir_exist(d.c_str()), 1);
}

// Wine keeps the read-only attribute as the Unix file's missing write bits and refuses to
// delete such a file even when the tests run as root, as Windows does.
TEST_F(FileOps, RemoveReadOnlyNeedsForce)
{
    const std::string f = tmp.file("ro.txt");
    ASSERT_TRUE(make_read_only(f));
    ASSERT_TRUE(is_read_only(f));
    // Without the force argument the layer passes the Win32 error through, not an OS_RC code.
    const int32_t refused = os_remove_file(f.c_str(), 0);
    EXPECT_EQ(refused, ERROR_ACCESS_DENIED);
    EXPECT_EQ(os_is_file_exist(f.c_str()), 1);
    EXPECT_EQ(os_remove_file(f.c_str(), 1), OS_RC_SUCCESS);
    EXPECT_EQ(os_is_file_exist(f.c_str()), 0);
}

// ---- copy and move -------------------------------------------------------------------------

TEST_F(FileOps, CopyWithoutOverwrite)
{
    const std::string src = tmp.file("src.txt", "new");
    const std::string dst = tmp.file("dst.txt", "old");
    // Without overwrite an existing target is refused and its content is left untouched.
    EXPECT_EQ(os_copy_file(src.c_str(), dst.c_str(), 0), OS_RC_TARGET_EXISTS);
    EXPECT_EQ(read_all(dst), "old");
    // The / operator only builds a path; no file is created.
    const std::string fresh = tmp / "fresh.txt";
    EXPECT_EQ(os_copy_file(src.c_str(), fresh.c_str(), 0), OS_RC_SUCCESS);
    EXPECT_EQ(read_all(fresh), "new");
    EXPECT_EQ(read_all(src), "new");
}

TEST_F(FileOps, CopyOverwriteReplacesReadOnlyTarget)
{
    const std::string src = tmp.file("src.txt", "new");
    const std::string dst = tmp.file("dst.txt", "old");
    ASSERT_TRUE(make_read_only(dst));
    // With overwrite the read-only attribute of the target is no obstacle.
    EXPECT_EQ(os_copy_file(src.c_str(), dst.c_str(), 1), OS_RC_SUCCESS);
    EXPECT_EQ(read_all(dst), "new");
    // A missing target is no obstacle to an overwriting copy.
    const std::string fresh = tmp / "fresh.txt";
    EXPECT_EQ(os_copy_file(src.c_str(), fresh.c_str(), 1), OS_RC_SUCCESS);
}

TEST_F(FileOps, CopyKeepsTargetWhenSourceIsUnusable)
{
    const std::string dst = tmp.file("dst.txt", "old");
    const std::string missing = tmp / "missing.txt";
    const std::string dir = tmp.dir("srcdir");
    for (int overwrite : {0, 1}) {
        SCOPED_TRACE(overwrite);
        // Without overwrite an existing target is reported before the source is looked at; with
        // overwrite the missing, directory or null source is reported instead. Either way the
        // target keeps "old".
        const int32_t expected = overwrite ? OS_RC_SOURCE_MISSING : OS_RC_TARGET_EXISTS;
        EXPECT_EQ(os_copy_file(missing.c_str(), dst.c_str(), overwrite), expected);
        EXPECT_EQ(os_copy_file(dir.c_str(), dst.c_str(), overwrite), expected);
        EXPECT_EQ(os_copy_file(nullptr, dst.c_str(), overwrite), expected);
        EXPECT_EQ(read_all(dst), "old");
    }
    // With no target in the way, the missing source shows even without overwrite.
    EXPECT_EQ(os_copy_file(missing.c_str(), (tmp / "none.txt").c_str(), 0), OS_RC_SOURCE_MISSING);
    const std::string src = tmp.file("src.txt");
    // A null target is refused as an invalid argument by both copy and move.
    EXPECT_EQ(os_copy_file(src.c_str(), nullptr, 1), OS_RC_INVALID_ARG);
    EXPECT_EQ(os_move_file(src.c_str(), nullptr, 1), OS_RC_INVALID_ARG);
}

TEST_F(FileOps, TargetThatIsADirectory)
{
    const std::string src = tmp.file("src.txt");
    const std::string dir = tmp.dir("target");
    for (int overwrite : {0, 1}) {
        SCOPED_TRACE(overwrite);
        // A directory target counts as existing for a copy with either flag; the move is tried
        // only without overwrite, and the source file stays each time.
        EXPECT_EQ(os_copy_file(src.c_str(), dir.c_str(), overwrite), OS_RC_TARGET_EXISTS);
        EXPECT_EQ(os_move_file(src.c_str(), dir.c_str(), 0), OS_RC_TARGET_EXISTS);
        EXPECT_EQ(os_is_dir_exist(dir.c_str()), 1);
        EXPECT_EQ(os_is_file_exist(src.c_str()), 1);
    }
}

TEST_F(FileOps, Move)
{
    const std::string a = tmp.file("a.txt", "A");
    const std::string b = tmp / "b.txt";
    EXPECT_EQ(os_move_file(a.c_str(), b.c_str(), 0), OS_RC_SUCCESS);
    EXPECT_EQ(os_is_file_exist(a.c_str()), 0);
    EXPECT_EQ(read_all(b), "A");
    // A source already moved away is reported missing with either flag.
    EXPECT_EQ(os_move_file(a.c_str(), (tmp / "c.txt").c_str(), 0), OS_RC_SOURCE_MISSING);
    EXPECT_EQ(os_move_file(a.c_str(), (tmp / "c.txt").c_str(), 1), OS_RC_SOURCE_MISSING);

    // Overwrite replaces a read-only target file.
    const std::string c = tmp.file("c.txt", "C");
    ASSERT_TRUE(make_read_only(c));
    EXPECT_EQ(os_move_file(b.c_str(), c.c_str(), 0), OS_RC_TARGET_EXISTS);
    EXPECT_EQ(os_move_file(b.c_str(), c.c_str(), 1), OS_RC_SUCCESS);
    EXPECT_EQ(read_all(c), "A");
    EXPECT_EQ(os_is_file_exist(b.c_str()), 0);
}

TEST_F(FileOps, MoveDirectoryOnlyWithoutOverwrite)
{
    const std::string d = tmp.dir("d");
    tmp.file("d\\inner.txt", "I");
    // With overwrite a directory source is reported missing and stays; without overwrite the whole
    // directory is renamed, its file included.
    EXPECT_EQ(os_move_file(d.c_str(), (tmp / "e").c_str(), 1), OS_RC_SOURCE_MISSING);
    EXPECT_EQ(os_is_dir_exist(d.c_str()), 1);
    EXPECT_EQ(os_move_file(d.c_str(), (tmp / "e").c_str(), 0), OS_RC_SUCCESS);
    EXPECT_EQ(read_all(tmp / "e\\inner.txt"), "I");
}

// A target that is the source under another spelling must not be removed as the old target.
TEST_F(FileOps, OverwriteOntoTheSourceItself)
{
    const std::string a = tmp.file("self.txt", "S");
    const std::string other_case = tmp / "SELF.TXT";
    const std::string dotted = tmp / ".\\self.txt";
    // The same path, its upper-case spelling and a spelling with a ".\" component all name the
    // source, so an overwriting copy onto each is refused and "S" stays.
    for (const std::string *target : {&a, &other_case, &dotted}) {
        SCOPED_TRACE(*target);
        EXPECT_EQ(os_copy_file(a.c_str(), target->c_str(), 1), OS_RC_TARGET_EXISTS);
        EXPECT_EQ(read_all(a), "S");
    }
    // A move onto itself renames at most the case of its name.
    EXPECT_EQ(os_move_file(a.c_str(), other_case.c_str(), 1), OS_RC_SUCCESS);
    // Names are case-insensitive here, so this read shows only that the content survived the move,
    // not which case the name now has.
    EXPECT_EQ(read_all(other_case), "S");
}

// A name that ends in a trail byte 0x5C: each step must take it as a file name, not as a
// directory path with a trailing separator.
TEST_F(FileOps, NameEndingInTrailByte5C)
{
    LW_REQUIRE_DBCS();
    if (lwtest::system_acp() != 932)
        GTEST_SKIP() << "the name is a code page 932 character";
    // try_file returns an empty path when the file system cannot hold this name.
    const std::string a = tmp.try_file("a\x95\x5C");
    if (a.empty())
        GTEST_SKIP() << lwtest::kNoDbcsNames;
    ASSERT_TRUE(lwtest::TempDir::write(a, "A"));
    const std::string b = tmp / "b\x95\x5C";
    EXPECT_EQ(os_copy_file(a.c_str(), b.c_str(), 0), OS_RC_SUCCESS);
    EXPECT_EQ(os_copy_file(a.c_str(), b.c_str(), 0), OS_RC_TARGET_EXISTS);
    // A nonzero time shows the time query resolved the name as a file too.
    EXPECT_NE(os_get_file_last_mod_time32(b.c_str()), 0);
    char *text = File2String(b.c_str());
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "A");
    File2StringFree(text);
    EXPECT_EQ(String2File("B", b.c_str()), OS_RC_SUCCESS);
    // The overwriting move replaces a, which already exists with content "A", by b's "B".
    EXPECT_EQ(os_move_file(b.c_str(), a.c_str(), 1), OS_RC_SUCCESS);
    EXPECT_EQ(read_all(a), "B");
    EXPECT_EQ(os_remove_file(a.c_str(), 0), OS_RC_SUCCESS);
    EXPECT_EQ(os_is_file_exist(a.c_str()), 0);
}

// ---- modification times ---------------------------------------------------------------------

TEST_F(FileOps, LastModificationTime)
{
    const std::string f = tmp.file("t.txt");
    // 2001-09-09 01:46:40 UTC, 1000000000 s after 1970.
    FILETIME ft;
    // FILETIME counts 100-nanosecond ticks from its own epoch: 1000000000 s times 10000000 ticks
    // per second, plus the well-known tick offset between that epoch and the Unix one.
    const uint64_t ticks = 1000000000ULL * 10000000ULL + 116444736000000000ULL;
    ft.dwLowDateTime = static_cast<DWORD>(ticks);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    {
        // FILE_WRITE_ATTRIBUTES is the access SetFileTime needs; no sharing is required for the
        // short-lived handle.
        HANDLE h = ::CreateFileA(f.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        // Only the last-write time is passed; the null creation and access times stay as they
        // were.
        EXPECT_TRUE(::SetFileTime(h, nullptr, nullptr, &ft));
        ::CloseHandle(h);
    }
    EXPECT_EQ(os_get_file_last_mod_time32(f.c_str()), 1000000000);
    EXPECT_EQ(os_get_file_last_mod_time64(f.c_str()), 1000000000);
    // A null path, the temporary directory itself and a path on a drive that is not expected to
    // exist each give 0 from both the 32-bit and the 64-bit query.
    for (const char *bad : {static_cast<const char *>(nullptr), tmp.path().c_str(), "Z:\\no\\such\\file"}) {
        EXPECT_EQ(os_get_file_last_mod_time32(bad), 0);
        EXPECT_EQ(os_get_file_last_mod_time64(bad), 0);
    }
}

// ---- whole-file escaped text ------------------------------------------------------------

struct TextCase {
    const char *name;
    std::string bytes;
    std::string text;
};

// Each case pairs the file's bytes with the text File2String gives: NUL, CR, LF and backslash
// become two-character escapes, while tab, 0x1A and high bytes pass as they are. The 0x5C after
// 0x95 is still escaped, so escaping works byte by byte, not by character.
const TextCase kTextCases[] = {
    {"Empty", std::string(), ""},
    {"EscapedBytes", std::string("A\0\r\n\\", 5), "A\\0\\r\\n\\\\"},
    {"OnlyEscapes", std::string("\0\0\\\n", 4), "\\0\\0\\\\\\n"},
    {"TrailByte5C", std::string("\x95\x5C" "b", 3), "\x95\\\\b"},
    {"HighBytes", std::string("\xFF\x80\t\x1A", 4), "\xFF\x80\t\x1A"},
};

class WholeFileText : public testing::TestWithParam<TextCase> {
protected:
    void SetUp() override { ASSERT_TRUE(tmp.ok()); }
    lwtest::TempDir tmp;
};

// One direction reads the case's bytes into text, the other writes the case's text back and must
// give the same bytes.
TEST_P(WholeFileText, BothWays)
{
    const TextCase &c = GetParam();
    const std::string f = tmp.file("in.bin", c.bytes);
    char *text = File2String(f.c_str());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), c.text);
    File2StringFree(text);

    const std::string out = tmp / "out.bin";
    EXPECT_EQ(String2File(c.text.c_str(), out.c_str()), OS_RC_SUCCESS);
    EXPECT_EQ(read_all(out), c.bytes);
}

// The case name becomes the suffix of each generated test name.
INSTANTIATE_TEST_SUITE_P(Cases, WholeFileText, testing::ValuesIn(kTextCases),
                         [](const testing::TestParamInfo<TextCase> &i) { return std::string(i.param.name); });

TEST_F(FileOps, EveryByteRoundTrips)
{
    // Three runs of every byte value from 0 through 255 make 768 bytes.
    std::string bytes;
    for (int rep = 0; rep < 3; ++rep)
        for (int b = 0; b < 256; ++b)
            bytes.push_back(static_cast<char>(b));
    const std::string f = tmp.file("all.bin", bytes);
    char *text = File2String(f.c_str());
    ASSERT_NE(text, nullptr);
    // Four escaped bytes take two characters each.
    EXPECT_EQ(std::strlen(text), bytes.size() + 3 * 4);
    const std::string out = tmp / "all.out";
    EXPECT_EQ(String2File(text, out.c_str()), OS_RC_SUCCESS);
    File2StringFree(text);
    EXPECT_EQ(read_all(out), bytes);
}

// On an escape it does not know, String2File reports malformed input but the file keeps every byte
// decoded before it.
TEST_F(FileOps, BadEscapeStopsAndKeepsWhatCameBefore)
{
    struct Case { const char *name; const char *text; std::string kept; };
    // "\0\\q\q" decodes to NUL, a backslash and q, then stops at the unknown escape \q; tab and
    // hex escapes are not taken, and a lone trailing backslash is refused.
    const Case cases[] = {
        {"Tab", "ab\\tcd", "ab"},
        {"Hex", "\\n\\x41", "\n"},
        {"BackslashAtEnd", "xyz\\", "xyz"},
        {"AfterEscapes", "\\0\\\\q\\q", std::string("\0\\q", 3)},
    };
    const std::string out = tmp / "bad.bin";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(String2File(c.text, out.c_str()), OS_RC_MALFORMED);
        EXPECT_EQ(read_all(out), c.kept);
    }
}

TEST_F(FileOps, WholeFileTextFailures)
{
    // A null or missing file gives a null text, and freeing a null text is accepted.
    EXPECT_EQ(File2String(nullptr), nullptr);
    EXPECT_EQ(File2String((tmp / "missing").c_str()), nullptr);
    File2StringFree(nullptr);

    const std::string kept = tmp.file("kept.bin", "data");
    // A null text is refused before the target is touched, so "data" stays.
    EXPECT_EQ(String2File(nullptr, kept.c_str()), OS_RC_INVALID_ARG);
    EXPECT_EQ(read_all(kept), "data");
    // A null path, a directory and a path under a missing directory all fail as an output that
    // cannot be opened.
    EXPECT_EQ(String2File("x", nullptr), OS_RC_CANNOT_OPEN_OUTPUT);
    EXPECT_EQ(String2File("x", tmp.path().c_str()), OS_RC_CANNOT_OPEN_OUTPUT);
    EXPECT_EQ(String2File("x", (tmp / "no\\such\\dir.bin").c_str()), OS_RC_CANNOT_OPEN_OUTPUT);
}

// The text's end is known only by its terminator: a text that ends right before a page
// that cannot be read must not be read past, at any alignment.
TEST_F(FileOps, StringToFileReadsNothingPastTheTerminator)
{
    SYSTEM_INFO si;
    ::GetSystemInfo(&si);
    // Two committed pages; the second is made inaccessible, so any read past the first page's end
    // faults.
    const DWORD page = si.dwPageSize;
    char *base = static_cast<char *>(::VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(base, nullptr);
    DWORD old = 0;
    ASSERT_TRUE(::VirtualProtect(base + page, page, PAGE_NOACCESS, &old));
    const std::string out = tmp / "edge.bin";
    for (std::size_t len = 0; len < 40; ++len) {
        SCOPED_TRACE(len);
        // The text is placed so its terminator is the last byte of the readable page.
        char *text = base + page - len - 1;
        std::memset(text, 'q', len);
        // From length 2 on, the text ends in the escape \n, so the file has one byte fewer: length
        // 5 gives "qqq" plus an escaped LF, four bytes.
        if (len >= 2)
            std::memcpy(text + len - 2, "\\n", 2);
        text[len] = '\0';
        ASSERT_EQ(String2File(text, out.c_str()), OS_RC_SUCCESS);
        EXPECT_EQ(read_all(out).size(), len >= 2 ? len - 1 : len);
    }
    ::VirtualFree(base, 0, MEM_RELEASE);
}

// Names longer than any path the system takes are failures like missing files.
TEST_F(FileOps, OverlongNames)
{
    // One 3000-byte component is far over any component or path limit the system takes.
    const std::string longname = tmp.path() + "\\" + std::string(3000, 'n');
    const std::string f = tmp.file("f.txt", "keep");
    EXPECT_EQ(os_is_valid_file_name(longname.c_str()), 0);   // a component over 255 bytes
    EXPECT_EQ(os_remove_file(longname.c_str(), 1), OS_RC_NOT_EXIST);
    EXPECT_EQ(os_copy_file(longname.c_str(), f.c_str(), 1), OS_RC_SOURCE_MISSING);
    EXPECT_EQ(os_move_file(longname.c_str(), (tmp / "g.txt").c_str(), 0), OS_RC_SOURCE_MISSING);
    // The plain Win32 copy fails first so its error can be compared; os_copy_file without
    // overwrite must return that same code.
    EXPECT_FALSE(::CopyFileA(f.c_str(), longname.c_str(), TRUE));
    const DWORD refused = ::GetLastError();
    EXPECT_EQ(os_copy_file(f.c_str(), longname.c_str(), 0), static_cast<int32_t>(refused))
        << "CopyFileA's own error";
    EXPECT_EQ(os_get_file_last_mod_time32(longname.c_str()), 0);
    EXPECT_EQ(File2String(longname.c_str()), nullptr);
    EXPECT_EQ(String2File("x", longname.c_str()), OS_RC_CANNOT_OPEN_OUTPUT);
    EXPECT_EQ(read_all(f), "keep");
}

// A text longer than one write chunk, with escapes straddling the chunk edges.
TEST_F(FileOps, LargeTextRoundTrips)
{
    // 300000 bytes with every 997th one, 301 in all, set in turn to NUL, LF, CR or backslash by
    // the position modulo 4.
    std::string bytes(300000, 'a');
    for (std::size_t i = 0; i < bytes.size(); i += 997)
        bytes[i] = static_cast<char>("\0\n\r\\"[i % 4]);
    const std::string f = tmp.file("big.bin", bytes);
    char *text = File2String(f.c_str());
    ASSERT_NE(text, nullptr);
    const std::string out = tmp / "big.out";
    EXPECT_EQ(String2File(text, out.c_str()), OS_RC_SUCCESS);
    File2StringFree(text);
    EXPECT_EQ(read_all(out), bytes);
}

} // namespace

// ---- replacing a target -----------------------------------------------------------------

// A hard link of a file elsewhere is a name: overwriting it replaces the name and leaves the
// other file as it was.
TEST_F(FileOps, OverwriteReplacesAHardLinkAsAName)
{
    const std::string outside = tmp.file("outside.txt", "outside");
    const std::string link = tmp / "link.txt";
    // The link is a second name of outside.txt's data, so writing through it would change
    // outside.txt too.
    ASSERT_TRUE(::CreateHardLinkA(link.c_str(), outside.c_str(), nullptr)) << ::GetLastError();
    const std::string src = tmp.file("src.txt", "new");

    // The overwriting copy replaces the name: link gets "new" while outside.txt keeps its content.
    EXPECT_EQ(os_copy_file(src.c_str(), link.c_str(), 1), OS_RC_SUCCESS);
    EXPECT_EQ(read_all(link), "new");
    EXPECT_EQ(read_all(outside), "outside");

    // The copy left link.txt as a file of its own, so it is deleted and linked to outside.txt
    // again before each next step.
    ASSERT_TRUE(::DeleteFileA(link.c_str()));
    ASSERT_TRUE(::CreateHardLinkA(link.c_str(), outside.c_str(), nullptr));
    EXPECT_EQ(String2File("text", link.c_str()), OS_RC_SUCCESS);
    EXPECT_EQ(read_all(link), "text");
    EXPECT_EQ(read_all(outside), "outside");

    ASSERT_TRUE(::DeleteFileA(link.c_str()));
    ASSERT_TRUE(::CreateHardLinkA(link.c_str(), outside.c_str(), nullptr));
    EXPECT_EQ(os_move_file(src.c_str(), link.c_str(), 1), OS_RC_SUCCESS);
    EXPECT_EQ(read_all(link), "new");
    EXPECT_EQ(read_all(outside), "outside");
    EXPECT_EQ(os_is_file_exist(src.c_str()), 0);
}

// A hard link of the source itself is another name of it, not the source: a copy makes it
// a file of its own, a move leaves the content under the target's name only.
TEST_F(FileOps, OverwriteOntoAHardLinkOfTheSource)
{
    const std::string a = tmp.file("a.txt", "A");
    const std::string link = tmp / "link.txt";
    ASSERT_TRUE(::CreateHardLinkA(link.c_str(), a.c_str(), nullptr)) << ::GetLastError();
    // Copying a onto its own link succeeds and gives link.txt data of its own: the later write to
    // a leaves it at "A".
    EXPECT_EQ(os_copy_file(a.c_str(), link.c_str(), 1), OS_RC_SUCCESS);
    EXPECT_EQ(read_all(link), "A");
    ASSERT_TRUE(lwtest::TempDir::write(a, "changed"));
    EXPECT_EQ(read_all(link), "A") << "still a link of the source";

    ASSERT_TRUE(::DeleteFileA(link.c_str()));
    ASSERT_TRUE(::CreateHardLinkA(link.c_str(), a.c_str(), nullptr));
    // After relinking, the move onto the source's own link must remove the source's name and leave
    // the content under link.txt only.
    EXPECT_EQ(os_move_file(a.c_str(), link.c_str(), 1), OS_RC_SUCCESS);
    EXPECT_EQ(os_is_file_exist(a.c_str()), 0) << "a move reported done left its source";
    EXPECT_EQ(read_all(link), "changed");
}

// A copy or move that fails after it has begun leaves the old target whole.
TEST_F(FileOps, FailedOverwriteKeepsTheOldTarget)
{
    const std::string src = tmp.file("src.txt", "new");
    const std::string dst = tmp.file("dst.txt", "old");
    {
        // Open without delete sharing: the source cannot be renamed away.
        osl::FileHandle held{::CreateFileA(src.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                           OPEN_EXISTING, 0, nullptr)};
        ASSERT_TRUE(held);
        // The source is held open with read sharing only, so it cannot be renamed; the move passes
        // ERROR_SHARING_VIOLATION through, and both files keep their content.
        EXPECT_EQ(os_move_file(src.c_str(), dst.c_str(), 1), ERROR_SHARING_VIOLATION);
        EXPECT_EQ(read_all(dst), "old");
        EXPECT_EQ(read_all(src), "new");
    }
    {
        // Open without read sharing: the source cannot be copied.
        osl::FileHandle held{::CreateFileA(src.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)};
        ASSERT_TRUE(held);
        // Now no sharing is allowed, so even reading the source fails and the copy passes the
        // sharing violation through with the target unchanged.
        EXPECT_EQ(os_copy_file(src.c_str(), dst.c_str(), 1), ERROR_SHARING_VIOLATION);
        EXPECT_EQ(read_all(dst), "old");
    }
    EXPECT_EQ(lwtest::TempDir::read(tmp / "src.txt"), "new");
    WIN32_FIND_DATAA fd;
    // After both failures no file whose name begins with "~lw" may remain in the temporary
    // directory.
    osl::FindHandle stray{::FindFirstFileA((tmp / "~lw*").c_str(), &fd)};
    EXPECT_FALSE(stray) << "a staged copy was left behind: " << fd.cFileName;
}

// The old text stays when the new one cannot be written, and a read-only file is refused as
// its opening for writing would be.
TEST_F(FileOps, StringToFileKeepsTheOldFileOnFailure)
{
    const std::string ro = tmp.file("ro.txt", "old");
    ASSERT_TRUE(make_read_only(ro));
    // A read-only target is refused as an output that cannot be opened, and both its content and
    // its attribute stay.
    EXPECT_EQ(String2File("new", ro.c_str()), OS_RC_CANNOT_OPEN_OUTPUT);
    EXPECT_EQ(read_all(ro), "old");
    EXPECT_TRUE(is_read_only(ro));
    const std::string plain = tmp.file("plain.txt", "old");
    // The escapes are decoded on writing, so the file holds a real CR and LF.
    EXPECT_EQ(String2File("new\\r\\n", plain.c_str()), OS_RC_SUCCESS);
    EXPECT_EQ(read_all(plain), "new\r\n");
    // A file another program holds cannot be replaced: that is no full disk.
    {
        osl::FileHandle held{::CreateFileA(plain.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)};
        ASSERT_TRUE(held);
        // While another handle holds the file without sharing, the write is refused as an
        // unopenable output and "new\r\n" stays.
        EXPECT_EQ(String2File("newer", plain.c_str()), OS_RC_CANNOT_OPEN_OUTPUT);
    }
    EXPECT_EQ(read_all(plain), "new\r\n");
}
