/*
 * Tests the archive pair os_dir2file and os_file2dir on real files in a temporary directory for
 * each test: packing and unpacking a tree, the exact bytes written, hand-built archives with
 * damaged, escaping or device names, and the refusals of both calls. The fixture owns the
 * temporary directory, the archive path and an unpack target two levels down. unpack writes raw
 * bytes as the archive and unpacks them into that target, and outside lists whatever lands beyond
 * it. Trees are compared as maps from relative path to contents, where directories end in a
 * backslash and have empty contents.
 */
#include "os/core/os_layer.h"
#include "os/core/handle.h"
#include "os/core/win32.h"

#include "lwtemp.h"
#include "lwtest.h"
#include "treetest.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <map>
#include <string>

namespace {

using treetest::exists;
using treetest::tree;

class Archive : public testing::Test {
protected:
    // SetUp only names the target and does not create it, so a test can check that a refused
    // archive never made it.
    void SetUp() override
    {
        // Every path below is built from the temporary directory; without it they would point at a
        // directory this test does not own.
        ASSERT_TRUE(tmp_.ok());
        archive_ = tmp_ / "tree.arc";
        // The target sits two levels down, so an entry escaping it has room to land.
        tmp_.dir("deep");
        out_ = tmp_ / "deep\\out";
    }

    // Everything below the temporary directory but the target and the archive: an escaped
    // entry shows here.
    std::map<std::string, std::string> outside()
    {
        auto all = tree(tmp_.path());
        // Drops the entries below the target by prefix, the archive, and the "deep\" directory
        // that SetUp made. erase returns the next iterator, so the loop moves on by itself only
        // when it keeps an entry.
        for (auto it = all.begin(); it != all.end();)
            it = it->first.rfind("deep\\out", 0) == 0 || it->first == "tree.arc" || it->first == "deep\\"
                     ? all.erase(it)
                     : std::next(it);
        return all;
    }

    // A failed write is recorded, but the unpack still runs on whatever the file holds, and its
    // result code is returned.
    int32_t unpack(const std::string &bytes)
    {
        EXPECT_TRUE(lwtest::TempDir::write(archive_, bytes));
        return os_file2dir(archive_.c_str(), out_.c_str());
    }

    // An archive of the given entries (name, contents) with separator sep.
    static std::string archive_of(std::initializer_list<std::pair<std::string, std::string>> entries,
                                  char sep = '\\')
    {
        // Header: "1000", the root name's length in four digits (0004 for root), the root name,
        // then the separator. SlashSeparatedArchivesRead shows that this separator decides how
        // entry names split into directories.
        std::string a = std::string("10000004root") + sep;
        for (const auto &e : entries) {
            char field[16];
            // Each entry is the name's length in four decimal digits, the name, the contents' size
            // in eight digits, then the contents; "a.txt" holding "hello" gives
            // 0005a.txt00000005hello.
            std::snprintf(field, sizeof field, "%04u", static_cast<unsigned>(e.first.size()));
            a += field + e.first;
            std::snprintf(field, sizeof field, "%08u", static_cast<unsigned>(e.second.size()));
            a += field + e.second;
        }
        return a;
    }

    // Removed with everything in it after each test, whatever the test left there.
    lwtest::TempDir tmp_;
    std::string archive_;
    std::string out_;
};

TEST_F(Archive, RoundTrip)
{
    const std::string src = tmp_.dir("src");
    treetest::make_sample(src);
    // 5 MiB of a byte pattern that also shifts every 4096 bytes, so a block dropped or copied to
    // the wrong place shows in the comparison.
    std::string big(5 * 1024 * 1024, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 + (i >> 12));
    ASSERT_TRUE(lwtest::TempDir::write(src + "\\sub\\big.bin", big));
    ::CreateDirectoryA((src + "\\emptydir").c_str(), nullptr);

    ASSERT_EQ(os_dir2file(src.c_str(), archive_.c_str(), 0), OS_RC_SUCCESS);
    ASSERT_EQ(os_file2dir(archive_.c_str(), out_.c_str()), OS_RC_SUCCESS);
    auto expected = tree(src);
    expected.erase("emptydir\\");       // the format keeps files only
    EXPECT_EQ(tree(out_), expected);
}

TEST_F(Archive, WritesTheDocumentedBytes)
{
    const std::string src = tmp_.dir("src");
    ASSERT_TRUE(lwtest::TempDir::write(src + "\\a.txt", "hello"));
    tmp_.dir("src\\sub");
    ASSERT_TRUE(lwtest::TempDir::write(src + "\\sub\\b.bin", ""));
    ASSERT_EQ(os_dir2file(src.c_str(), archive_.c_str(), 0), OS_RC_SUCCESS);

    char header[16];
    // The writer's header holds the root as given, here the full source path: a path of 40
    // characters gives 10000040, then the path and a backslash.
    std::snprintf(header, sizeof header, "1000%04u", static_cast<unsigned>(src.size()));
    const std::string head = header + src + "\\";
    const std::string a = "0005a.txt00000005hello";
    const std::string b = "0009sub\\b.bin00000000";
    const std::string got = treetest::read_file(archive_);
    // Entries follow the directory listing's order, which the test does not fix, so both orders
    // pass; the empty b.bin still gets a size field of eight zeros.
    EXPECT_TRUE(got == head + a + b || got == head + b + a) << got;
}

TEST_F(Archive, ReplacesAnOlderLongerArchive)
{
    const std::string big = tmp_.dir("big");
    treetest::make_sample(big);
    const std::string small = tmp_.dir("small");
    ASSERT_TRUE(lwtest::TempDir::write(small + "\\only.txt", "1"));
    ASSERT_EQ(os_dir2file(big.c_str(), archive_.c_str(), 0), OS_RC_SUCCESS);
    // Packing one small file over a bigger tree's archive must shorten the file, or bytes of the
    // older archive would follow the new entries.
    ASSERT_EQ(os_dir2file(small.c_str(), archive_.c_str(), 0), OS_RC_SUCCESS);
    ASSERT_EQ(os_file2dir(archive_.c_str(), out_.c_str()), OS_RC_SUCCESS);
    EXPECT_EQ(tree(out_), (std::map<std::string, std::string>{{"only.txt", "1"}}));
}

TEST_F(Archive, SlashSeparatedArchivesRead)
{
    // A double-byte character whose trail byte is a backslash, which a reader splitting raw bytes
    // on '\' would cut in two; code pages without one use a plain name.
    const std::string t = treetest::trail_5c_char();
    const std::string dbcs = t.empty() ? "plain" : t;
    // With '/' as the archive's separator, each slash of a name must become a directory level, so
    // sub and sub\deep are created on the way.
    ASSERT_EQ(unpack(archive_of({{"top.txt", "T"}, {"sub/deep/f.bin", "F"}, {dbcs + "/" + dbcs, "D"}}, '/')),
              OS_RC_SUCCESS);
    EXPECT_EQ(tree(out_), (std::map<std::string, std::string>{{"top.txt", "T"},
                                                              {"sub\\", ""},
                                                              {"sub\\deep\\", ""},
                                                              {"sub\\deep\\f.bin", "F"},
                                                              {dbcs + "\\", ""},
                                                              {dbcs + "\\" + dbcs, "D"}}));
}

TEST_F(Archive, ShortOrDamagedHeadersAreRefused)
{
    // Each input ends before the root name and its separator are complete, lacks the separator, or
    // has a length field that is not four digits.
    for (const char *bytes : {"", "10", "1000", "100000", "10000004roo", "10000004root", "1000-004root\\",
                              "1000 4  root\\", "1000abcdroot\\"}) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(unpack(bytes), OS_RC_UNEXPECTED_EOF);
    }
    // A refused header creates nothing, not even the target.
    EXPECT_FALSE(exists(out_));
    // A missing archive reports the system's error code rather than a layer code.
    EXPECT_EQ(os_file2dir((tmp_ / "missing.arc").c_str(), out_.c_str()), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(os_file2dir(nullptr, out_.c_str()), OS_RC_INVALID_ARG);
    EXPECT_EQ(os_file2dir(archive_.c_str(), nullptr), OS_RC_INVALID_ARG);
}

// Each field of an entry cut or damaged after one good entry: where reading ends, what it
// reports, and what it wrote.
TEST_F(Archive, DamagedEntries)
{
    // One complete entry comes before each damaged tail, so each case also shows that what was
    // already unpacked stays.
    const std::string good = archive_of({{"good.txt", "G"}});
    struct Case {
        const char *name;
        std::string tail;
        int32_t rc;
        std::map<std::string, std::string> files;   // below the target, besides good.txt
    };
    // A damaged name length or name, or a size field cut short, ends reading with success and
    // nothing more written. A size field that is present but not eight digits fails. Contents
    // shorter than their size still create the file, padded with zero bytes to that size.
    const Case cases[] = {
        {"NameLengthCut", "00", OS_RC_SUCCESS, {}},
        {"NameLengthZero", "0000x", OS_RC_SUCCESS, {}},
        {"NameLengthNul", std::string("\0\0\0\0", 4), OS_RC_SUCCESS, {}},
        {"NameLengthNotANumber", "abcdx.txt00000001X", OS_RC_SUCCESS, {}},
        {"NameLengthNegative", "-005x.txt00000001X", OS_RC_SUCCESS, {}},
        {"NameOverLong", "1024" + std::string(1024, 'n') + "00000001X", OS_RC_SUCCESS, {}},
        {"NameCut", "0005x.t", OS_RC_SUCCESS, {}},
        {"NameEmptyByNul", std::string("0003\0ab00000001X", 16), OS_RC_SUCCESS, {}},
        {"SizeCut", "0005x.txt0000", OS_RC_SUCCESS, {}},
        {"SizeNotANumber", "0005x.txt0000000X", OS_RC_UNEXPECTED_EOF, {}},
        {"SizeNegative", "0005x.txt-0000001", OS_RC_UNEXPECTED_EOF, {}},
        {"SizeWithSpaces", "0005x.txt       1X", OS_RC_UNEXPECTED_EOF, {}},
        {"ContentsCut", "0005x.txt00000006ab", OS_RC_SUCCESS, {{"x.txt", std::string("ab\0\0\0\0", 6)}}},
        {"ContentsMissing", "0005x.txt00000003", OS_RC_SUCCESS, {{"x.txt", std::string(3, '\0')}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // good.txt is rewritten by every case, while x.txt is deleted after each case so the next
        // one starts without it.
        auto expected = c.files;
        expected["good.txt"] = "G";
        EXPECT_EQ(unpack(good + c.tail), c.rc);
        EXPECT_EQ(tree(out_), expected);
        EXPECT_TRUE(outside().empty());
        ::DeleteFileA((out_ + "\\x.txt").c_str());
    }
}

// Names that would land outside the target, or on a device: refused before anything of
// the entry is written, whatever came before.
TEST_F(Archive, EscapingNamesAreRefused)
{
    // Covers parent references (also with the trailing dots or spaces Windows trims), rooted,
    // drive, UNC and device-namespace paths, streams, device names with or without an extension,
    // and empty or trailing components.
    static const struct {
        const char *name;
        const char *entry;
        char sep;
    } kCases[] = {
        {"DotDot", "..\\evil.txt", '\\'},
        {"DotDotTwice", "..\\..\\evil.txt", '\\'},
        {"DotDotInside", "a\\..\\..\\evil.txt", '\\'},
        {"DotDotSlash", "a/../../evil.txt", '\\'},
        {"DotDotSlashArchive", "../evil.txt", '/'},
        {"DotDotLast", "a\\..", '\\'},
        {"TrimmedDots", "...\\evil.txt", '\\'},
        {"DotsAndSpace", ".. \\evil.txt", '\\'},
        {"Dot", ".\\evil.txt", '\\'},
        {"LeadingBackslash", "\\evil.txt", '\\'},
        {"LeadingSlash", "/evil.txt", '\\'},
        {"LeadingSlashArchive", "/evil.txt", '/'},
        {"Drive", "C:\\evil.txt", '\\'},
        {"DriveRelative", "C:evil.txt", '\\'},
        {"Unc", "\\\\server\\share\\evil.txt", '\\'},
        {"UncSlashes", "//server/share/evil.txt", '/'},
        {"DeviceNamespace", "\\\\.\\C:\\evil.txt", '\\'},
        {"Stream", "a.txt:evil", '\\'},
        {"Device", "NUL", '\\'},
        {"DeviceWithExtension", "sub\\con.txt", '\\'},
        {"SerialPort", "COM1", '\\'},
        {"EmptyComponent", "a\\\\b", '\\'},
        {"TrailingSeparator", "a\\", '\\'},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        // A harmless first entry comes before each bad one, so the refusal has to come after
        // writing has already begun.
        EXPECT_EQ(unpack(archive_of({{"first.txt", "1"}, {c.entry, "EVIL"}}, c.sep)), OS_RC_UNEXPECTED_EOF);
        EXPECT_TRUE(outside().empty());
        // The first entry and the directories a or sub are tolerated; anything else below the
        // target means part of the bad entry was written.
        auto inside = tree(out_);
        inside.erase("first.txt");
        inside.erase("a\\");
        inside.erase("sub\\");
        EXPECT_TRUE(inside.empty()) << inside.begin()->first;
    }
    // The drive cases name C: directly, so the drive root is checked too, outside the temporary
    // tree.
    EXPECT_FALSE(exists("C:\\evil.txt"));
}

// Code page 1252 has the superscript digits, which name the same ports as 1 to 3.
TEST_F(Archive, SuperscriptPortNamesAreRefused)
{
    LW_REQUIRE_ACP(1252);
    for (const char *entry : {"COM\xB9", "lpt\xB2.txt", "sub\\COM\xB3"}) {
        SCOPED_TRACE(entry);
        EXPECT_EQ(unpack(archive_of({{entry, "EVIL"}})), OS_RC_UNEXPECTED_EOF);
        // At most the directory sub, from the third entry's leading component, may be left, and no
        // file named after a port.
        EXPECT_TRUE(tree(out_).empty() || tree(out_) == (std::map<std::string, std::string>{{"sub\\", ""}}));
    }
}

// Unpacking over older files replaces each as a name with its complete new contents: a hard
// link to a file outside the target and a read-only file are replaced, not written through.
TEST_F(Archive, UnpackReplacesOlderFilesAsNames)
{
    ASSERT_TRUE(::CreateDirectoryA(out_.c_str(), nullptr));
    const std::string outside = tmp_.file("outside.txt", "outside, longer than the entry");
    // a.txt shares its data with outside.txt, so writing into a.txt in place would change
    // outside.txt as well.
    ASSERT_TRUE(::CreateHardLinkA((out_ + "\\a.txt").c_str(), outside.c_str(), nullptr)) << ::GetLastError();
    ASSERT_TRUE(lwtest::TempDir::write(out_ + "\\b.txt", "old b, longer than the entry"));
    // A read-only b.txt cannot be opened for writing, so the entry gets in only by replacing the
    // name.
    ASSERT_TRUE(::SetFileAttributesA((out_ + "\\b.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(unpack(archive_of({{"a.txt", "A"}, {"b.txt", "B"}})), OS_RC_SUCCESS);
    EXPECT_EQ(treetest::read_file(out_ + "\\a.txt"), "A");
    EXPECT_EQ(treetest::read_file(out_ + "\\b.txt"), "B");
    // outside.txt keeps its longer contents, which shows the new a.txt is a separate file and not
    // the shared data cut short.
    EXPECT_EQ(treetest::read_file(outside), "outside, longer than the entry");
}

// An archive that cannot be completed leaves the older one whole, and none half-made.
TEST_F(Archive, FailedPackKeepsTheOlderArchive)
{
    const std::string src = tmp_.dir("src");
    treetest::make_sample(src);
    ASSERT_TRUE(lwtest::TempDir::write(archive_, "older archive"));
    {
        // Opened with no sharing, so os_dir2file cannot open b.bin for reading while this handle
        // lives.
        osl::FileHandle held{::CreateFileA((src + "\\sub\\b.bin").c_str(), GENERIC_READ, 0, nullptr,
                                           OPEN_EXISTING, 0, nullptr)};
        ASSERT_TRUE(held);
        EXPECT_EQ(os_dir2file(src.c_str(), archive_.c_str(), 0), ERROR_SHARING_VIOLATION);
    }
    EXPECT_EQ(treetest::read_file(archive_), "older archive");
    const std::string fresh = tmp_ / "fresh.arc";
    {
        osl::FileHandle held{::CreateFileA((src + "\\sub\\b.bin").c_str(), GENERIC_READ, 0, nullptr,
                                           OPEN_EXISTING, 0, nullptr)};
        EXPECT_EQ(os_dir2file(src.c_str(), fresh.c_str(), 0), ERROR_SHARING_VIOLATION);
    }
    EXPECT_FALSE(exists(fresh)) << "an incomplete archive was left";
    // Once the block's end has closed the handle, the same source packs and round-trips.
    ASSERT_EQ(os_dir2file(src.c_str(), archive_.c_str(), 0), OS_RC_SUCCESS);
    ASSERT_EQ(os_file2dir(archive_.c_str(), out_.c_str()), OS_RC_SUCCESS);
    EXPECT_EQ(tree(out_), tree(src));
}

// An archive written into the tree it packs holds the tree's other files, never itself.
TEST_F(Archive, ArchiveInsideItsOwnTree)
{
    const std::string src = tmp_.dir("src");
    ASSERT_TRUE(lwtest::TempDir::write(src + "\\a.txt", "A"));
    const std::string inside = src + "\\self.arc";
    ASSERT_TRUE(lwtest::TempDir::write(inside, "older"));
    ASSERT_EQ(os_dir2file(src.c_str(), inside.c_str(), 0), OS_RC_SUCCESS);
    ASSERT_EQ(os_file2dir(inside.c_str(), out_.c_str()), OS_RC_SUCCESS);
    const auto unpacked = tree(out_);
    EXPECT_EQ(unpacked.at("a.txt"), "A");
    // A name containing ~lw would be the staging file the writer uses before it replaces the
    // archive.
    for (const auto &e : unpacked)
        EXPECT_EQ(e.first.find("~lw"), std::string::npos) << "the staged archive was packed";
    EXPECT_EQ(unpacked.count("self.arc"), 0u) << "the archive replaced was packed";

    // Spelled with forward slashes, the archive is still itself.
    std::string slashed = inside;
    // The same archive path spelled with slashes must still be recognised as the archive, so that
    // the self.arc made by the first pack is left out.
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    ASSERT_EQ(os_dir2file(src.c_str(), slashed.c_str(), 0), OS_RC_SUCCESS);
    const std::string again = tmp_.dir("again");
    ASSERT_EQ(os_file2dir(inside.c_str(), again.c_str()), OS_RC_SUCCESS);
    EXPECT_EQ(tree(again).count("self.arc"), 0u);
}

// The target's own parent is made with os_make_path, which needs a separator to start
// from: a target of one relative component fails at the first entry, as it always did.
TEST_F(Archive, RelativeTargetOfOneComponent)
{
    // The archive is written at its absolute path before the current directory changes.
    ASSERT_TRUE(lwtest::TempDir::write(archive_, archive_of({{"a.txt", "A"}})));
    char cwd[MAX_PATH];
    ::GetCurrentDirectoryA(MAX_PATH, cwd);
    ASSERT_TRUE(::SetCurrentDirectoryA(tmp_.path().c_str()));
    // The current directory belongs to the whole process, so it is restored right after the call
    // and before any expectation can end the test.
    const int32_t rc = os_file2dir(archive_.c_str(), "rel");
    ::SetCurrentDirectoryA(cwd);
    EXPECT_EQ(rc, OS_RC_BAD_DIR_NAME);
    // Nothing named rel was made in the directory that was current.
    EXPECT_FALSE(exists(tmp_ / "rel"));
}

// An empty target is no directory: "" and a backslash would put the entries at the root of
// the current drive.
TEST_F(Archive, EmptyTargetIsRefused)
{
    // A name not yet used at the root of the temporary directory's drive (its first two
    // characters, drive letter and colon), so an escaped entry meets no existing file there and
    // can be removed.
    const std::string top = lwtest::free_name(tmp_.path().substr(0, 2), "lw_escape");
    ASSERT_TRUE(lwtest::TempDir::write(archive_, archive_of({{top + "\\a.txt", "A"}})));
    char cwd[MAX_PATH];
    ::GetCurrentDirectoryA(MAX_PATH, cwd);
    ASSERT_TRUE(::SetCurrentDirectoryA(tmp_.path().c_str()));
    const int32_t rc = os_file2dir(archive_.c_str(), "");
    ::SetCurrentDirectoryA(cwd);
    // Where the entry would land if "" were taken as the current drive's root.
    const std::string escaped = tmp_.path().substr(0, 2) + "\\" + top;
    // Checked and cleaned up before the expectations, so a failure still leaves the drive root as
    // it was.
    const bool landed = exists(escaped);
    ::DeleteFileA((escaped + "\\a.txt").c_str());
    ::RemoveDirectoryA(escaped.c_str());
    EXPECT_EQ(rc, OS_RC_INVALID_ARG);
    EXPECT_FALSE(landed) << escaped;
}

// A target ending in a separator gets no second one: the target \ and the entry srv\share\f
// would name a file on a server instead of one below the target.
TEST_F(Archive, TargetEndingInASeparator)
{
    const std::string top = lwtest::free_name(tmp_.path().substr(0, 2), "lw_root");
    ASSERT_TRUE(lwtest::TempDir::write(archive_, archive_of({{top + "\\share\\f.txt", "F"}})));
    const std::string below = tmp_.path().substr(0, 2) + "\\" + top;
    char cwd[MAX_PATH];
    ::GetCurrentDirectoryA(MAX_PATH, cwd);
    ASSERT_TRUE(::SetCurrentDirectoryA(tmp_.path().c_str()));
    // The target "\" is the current drive's root: joined as \top\share\f.txt the file lands there,
    // whereas a doubled separator would give \\top\share\f.txt, a server path.
    const int32_t rc = os_file2dir(archive_.c_str(), "\\");
    ::SetCurrentDirectoryA(cwd);
    const std::string got = treetest::read_file(below + "\\share\\f.txt");
    ::DeleteFileA((below + "\\share\\f.txt").c_str());
    ::RemoveDirectoryA((below + "\\share").c_str());
    ::RemoveDirectoryA(below.c_str());
    EXPECT_EQ(rc, OS_RC_SUCCESS);
    EXPECT_EQ(got, "F");

    // An ordinary target with a trailing separator also gets one level, with no empty component.
    ASSERT_EQ(os_file2dir(archive_.c_str(), (out_ + "\\").c_str()), OS_RC_SUCCESS);
    EXPECT_EQ(treetest::read_file(out_ + "\\" + top + "\\share\\f.txt"), "F");
}

TEST_F(Archive, WriterRefusals)
{
    EXPECT_EQ(os_dir2file(nullptr, archive_.c_str(), 0), OS_RC_INVALID_ARG);
    EXPECT_EQ(os_dir2file(tmp_.path().c_str(), nullptr, 0), OS_RC_INVALID_ARG);
    // A missing source and a file given as the source get the same code, and neither leaves an
    // archive behind.
    EXPECT_EQ(os_dir2file((tmp_ / "missing").c_str(), archive_.c_str(), 0), OS_RC_SOURCE_MISSING);
    EXPECT_EQ(os_dir2file(tmp_.file("f.txt").c_str(), archive_.c_str(), 0), OS_RC_SOURCE_MISSING);
    EXPECT_FALSE(exists(archive_));
    const std::string src = tmp_.dir("src");
    // The archive's directory is not created, so the system's path-not-found code comes back.
    EXPECT_EQ(os_dir2file(src.c_str(), (tmp_ / "no\\such\\dir.arc").c_str(), 0), ERROR_PATH_NOT_FOUND);
}

} // namespace
