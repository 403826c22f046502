#include "os/core/os_layer.h"
#include "os/core/handle.h"
#include "os/core/win32.h"

#include "lwtemp.h"
#include "lwtest.h"
#include "seconddrive.h"
#include "treetest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using treetest::exists;
using treetest::tree;

class Trees : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.ok());
        src_ = tmp_.dir("src");
        treetest::make_sample(src_);
    }

    lwtest::TempDir tmp_;
    std::string src_;
};

TEST_F(Trees, CopyRecreatesTheTree)
{
    const auto before = tree(src_);
    const std::string dst = tmp_ / "dst";
    ASSERT_EQ(os_copy_dir(src_.c_str(), dst.c_str()), OS_RC_SUCCESS);
    EXPECT_EQ(tree(dst), before);
    EXPECT_EQ(tree(src_), before);
}

TEST_F(Trees, CopyOntoAnExistingTarget)
{
    const std::string dst = tmp_.dir("dst");
    ASSERT_TRUE(lwtest::TempDir::write(dst + "\\a.txt", "old contents"));
    ASSERT_TRUE(lwtest::TempDir::write(dst + "\\mine.txt", "kept"));
    EXPECT_EQ(os_copy_dir(src_.c_str(), dst.c_str()), OS_RC_TARGET_EXISTS);
    EXPECT_EQ(os_copy_dir_ex(src_.c_str(), dst.c_str(), 0), OS_RC_TARGET_EXISTS);
    EXPECT_EQ(tree(dst).size(), 2u) << "nothing copied";

    ASSERT_EQ(os_copy_dir_ex(src_.c_str(), dst.c_str(), 1), OS_RC_SUCCESS);
    auto expected = tree(src_);
    expected["mine.txt"] = "kept";
    EXPECT_EQ(tree(dst), expected);
}

// A merge replaces the target's files as names: a hard link in the target to a file
// outside the tree is not written through, and a read-only file is replaced like any other.
TEST_F(Trees, MergeReplacesLinksAndReadOnlyFilesAsNames)
{
    const std::string dst = tmp_.dir("dst");
    const std::string outside = tmp_.file("outside.txt", "outside");
    ASSERT_TRUE(::CreateHardLinkA((dst + "\\a.txt").c_str(), outside.c_str(), nullptr)) << ::GetLastError();
    ASSERT_TRUE(lwtest::TempDir::write(dst + "\\empty", "old"));
    ASSERT_TRUE(::SetFileAttributesA((dst + "\\empty").c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_EQ(os_copy_dir_ex(src_.c_str(), dst.c_str(), 1), OS_RC_SUCCESS);
    EXPECT_EQ(tree(dst), tree(src_));
    EXPECT_EQ(treetest::read_file(outside), "outside");
}

// Sets a reparse point of tag on the empty directory dir: a junction to target for the
// mount-point tag, else opaque data. False when the file system refuses it.
bool set_reparse_point(const std::string &dir, DWORD tag, const std::string &target)
{
    osl::FileHandle h{::CreateFileA(dir.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr)};
    if (!h)
        return false;
    std::vector<BYTE> buf(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
    auto *hdr = reinterpret_cast<DWORD *>(buf.data());
    hdr[0] = tag;
    WORD data_len = 0;
    if (tag == IO_REPARSE_TAG_MOUNT_POINT) {
        // Substitute name "\??\<target>", print name empty: the junction's own layout.
        const std::wstring sub = L"\\??\\" + std::wstring(target.begin(), target.end());
        const WORD sub_bytes = static_cast<WORD>(sub.size() * sizeof(wchar_t));
        WORD *m = reinterpret_cast<WORD *>(buf.data() + 8);
        m[0] = 0;                                   // substitute name offset
        m[1] = sub_bytes;                           // substitute name length
        m[2] = static_cast<WORD>(sub_bytes + 2);    // print name offset
        m[3] = 0;                                   // print name length
        std::memcpy(buf.data() + 16, sub.c_str(), sub_bytes + 2);
        data_len = static_cast<WORD>(8 + sub_bytes + 2 + 2);
    } else {
        // A Microsoft tag takes opaque data right after the header.
        std::memcpy(buf.data() + 8, "opaque", 6);
        data_len = 6;
    }
    reinterpret_cast<WORD *>(buf.data() + 4)[0] = data_len;
    DWORD done = 0;
    return ::DeviceIoControl(h.get(), FSCTL_SET_REPARSE_POINT, buf.data(), 8 + data_len, nullptr, 0,
                             &done, nullptr) != 0;
}

// A junction inside a tree, or given itself, goes as a link: what it names is not emptied.
TEST_F(Trees, JunctionsGoAsLinks)
{
    const std::string outside = tmp_.dir("outside");
    ASSERT_TRUE(lwtest::TempDir::write(outside + "\\keep.txt", "keep"));
    const std::string link = src_ + "\\link";
    ASSERT_TRUE(::CreateDirectoryA(link.c_str(), nullptr));
    if (!set_reparse_point(link, IO_REPARSE_TAG_MOUNT_POINT, outside))
        GTEST_SKIP() << "the file system makes no junction: " << ::GetLastError();
    ASSERT_TRUE(exists(link + "\\keep.txt")) << "the junction does not lead to the directory";
    const std::string other = tmp_.dir("other");
    ASSERT_TRUE(set_reparse_point(other, IO_REPARSE_TAG_MOUNT_POINT, outside));
    EXPECT_EQ(os_remove_minus_r(other.c_str(), 1, 0), OS_RC_SUCCESS);
    EXPECT_FALSE(exists(other));
    EXPECT_EQ(os_remove_minus_r(src_.c_str(), 1, 0), OS_RC_SUCCESS);
    EXPECT_FALSE(exists(src_));
    EXPECT_EQ(treetest::read_file(outside + "\\keep.txt"), "keep");
}

// Only name surrogates are links: a directory whose reparse point holds data of its own
// (a cloud placeholder, a deduplicated directory) is emptied and removed like any other.
TEST_F(Trees, OtherReparsePointsAreNoLinks)
{
    const std::string dir = src_ + "\\placeholder";
    ASSERT_TRUE(::CreateDirectoryA(dir.c_str(), nullptr));
    if (!set_reparse_point(dir, 0x9000001AUL /* IO_REPARSE_TAG_CLOUD */, ""))
        GTEST_SKIP() << "the file system takes no reparse point of this tag: " << ::GetLastError();
    ASSERT_TRUE(lwtest::TempDir::write(dir + "\\inside.txt", "x"));
    EXPECT_EQ(os_remove_minus_r(src_.c_str(), 1, 0), OS_RC_SUCCESS);
    EXPECT_FALSE(exists(src_));
}

TEST_F(Trees, CopyRefusals)
{
    const std::string missing = tmp_ / "missing";
    const std::string dst = tmp_ / "dst";
    EXPECT_EQ(os_copy_dir(missing.c_str(), dst.c_str()), OS_RC_SOURCE_MISSING);
    EXPECT_EQ(os_copy_dir_ex(missing.c_str(), dst.c_str(), 1), OS_RC_SOURCE_MISSING);
    EXPECT_EQ(os_copy_dir(nullptr, dst.c_str()), OS_RC_INVALID_ARG);
    EXPECT_EQ(os_copy_dir(src_.c_str(), nullptr), OS_RC_INVALID_ARG);
    EXPECT_FALSE(exists(dst));

    // Into its own subtree the copy would feed on itself until the path is too long.
    const auto before = tree(src_);
    EXPECT_EQ(os_copy_dir(src_.c_str(), (src_ + "\\inner").c_str()), OS_RC_INVALID_ARG);
    EXPECT_EQ(os_copy_dir_ex(src_.c_str(), (src_ + "\\sub").c_str(), 1), OS_RC_INVALID_ARG);
    EXPECT_EQ(tree(src_), before);
}

// An entry the walk lists but whose status cannot be read is reported and skipped. A name
// ending in a dot, made through the literal "\\?\" form, is such an entry: every other path
// drops the dot and names something that does not exist.
TEST_F(Trees, CopyReportsUnreadableEntriesAndGoesOn)
{
    // Messages go to a file from here on, for the whole program: no box can wait for a user.
    const std::string popups = tmp_ / "popups\\msgs.txt";
    ASSERT_EQ(os_setnopopups(popups.c_str()), OS_RC_SUCCESS);

    const auto readable = tree(src_);
    const std::vector<std::string> odd = {src_ + "\\odd.", src_ + "\\sub\\deep\\odder."};
    struct Remover {   // the usual calls cannot delete these names either
        const std::vector<std::string> &paths;
        ~Remover()
        {
            for (const std::string &p : paths)
                ::DeleteFileA(("\\\\?\\" + p).c_str());
        }
    } remover{odd};
    for (const std::string &p : odd) {
        const HANDLE h = ::CreateFileA(("\\\\?\\" + p).c_str(), GENERIC_WRITE, 0, nullptr,
                                       CREATE_NEW, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            GTEST_SKIP() << "the file system refuses a name ending in a dot: " << ::GetLastError();
        ::CloseHandle(h);
    }
    struct _stat32 st;
    if (os_stat(odd[0].c_str(), &st) == 0)
        GTEST_SKIP() << "this system reads the status of a name ending in a dot";

    const std::string dst = tmp_ / "dst";
    ASSERT_EQ(os_copy_dir(src_.c_str(), dst.c_str()), OS_RC_SUCCESS);
    EXPECT_EQ(tree(dst), readable);

    // One line per entry, its path (a redirected message has no caption), and no other.
    std::multiset<std::string> lines;
    std::ifstream in(popups);
    for (std::string line; std::getline(in, line);)
        lines.insert(line);
    EXPECT_EQ(lines, std::multiset<std::string>(odd.begin(), odd.end()));
}

TEST_F(Trees, MoveOnOneDriveRenames)
{
    const auto before = tree(src_);
    const std::string dst = tmp_ / "moved";
    ASSERT_EQ(os_move_dir(src_.c_str(), dst.c_str(), 0), OS_RC_SUCCESS);
    EXPECT_FALSE(exists(src_));
    EXPECT_EQ(tree(dst), before);

    EXPECT_EQ(os_move_dir(dst.c_str(), tmp_.dir("taken").c_str(), 0), OS_RC_TARGET_EXISTS);
    EXPECT_EQ(os_move_dir((tmp_ / "gone").c_str(), (tmp_ / "x").c_str(), 0), OS_RC_SOURCE_MISSING);
    EXPECT_EQ(tree(dst), before);
}

TEST_F(Trees, RemoveReadOnlyFilesNeedsForce)
{
    const std::string ro = src_ + "\\sub\\deep\\ro.txt";
    ASSERT_TRUE(lwtest::TempDir::write(ro, "ro"));
    ASSERT_TRUE(::SetFileAttributesA(ro.c_str(), FILE_ATTRIBUTE_READONLY));
    char cwd_before[MAX_PATH];
    ::GetCurrentDirectoryA(MAX_PATH, cwd_before);

    // os_remove_file's result for the read-only file: DeleteFileA's error.
    EXPECT_EQ(os_remove_minus_r(src_.c_str(), 0, 0), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(exists(ro));

    EXPECT_EQ(os_remove_minus_r(src_.c_str(), 1, 0), OS_RC_SUCCESS);
    EXPECT_FALSE(exists(src_));
    char cwd_after[MAX_PATH];
    ::GetCurrentDirectoryA(MAX_PATH, cwd_after);
    EXPECT_STREQ(cwd_after, cwd_before);
}

TEST_F(Trees, RemoveFilesMissingAndRelative)
{
    const std::string file = tmp_.file("f.txt");
    EXPECT_EQ(os_remove_minus_r(file.c_str(), 0, 0), OS_RC_SUCCESS);
    EXPECT_FALSE(exists(file));
    EXPECT_EQ(os_remove_minus_r((tmp_ / "missing").c_str(), 1, 0), OS_RC_NOT_EXIST);
    EXPECT_EQ(os_remove_minus_r(nullptr, 1, 0), OS_RC_INVALID_ARG);

    // A path with ".." is resolved before removal: only what it names goes.
    const std::string keep = tmp_.file("keep.txt");
    EXPECT_EQ(os_remove_minus_r((src_ + "\\sub\\deep\\..").c_str(), 1, 0), OS_RC_SUCCESS);
    EXPECT_FALSE(exists(src_ + "\\sub"));
    EXPECT_TRUE(exists(src_ + "\\a.txt"));
    EXPECT_TRUE(exists(keep));
}

// A trailing separator names the same directory: it goes whole, and it is never the
// working directory while it goes.
TEST_F(Trees, RemoveWithATrailingSeparator)
{
    char cwd_before[MAX_PATH];
    ::GetCurrentDirectoryA(MAX_PATH, cwd_before);
    for (int force : {0, 1}) {
        SCOPED_TRACE(force);
        const std::string dir = tmp_.dir(force ? "t1" : "t0");
        treetest::make_sample(dir);
        EXPECT_EQ(os_remove_minus_r((dir + "\\").c_str(), force, 0), OS_RC_SUCCESS);
        EXPECT_FALSE(exists(dir));
        char cwd_after[MAX_PATH];
        ::GetCurrentDirectoryA(MAX_PATH, cwd_after);
        EXPECT_STREQ(cwd_after, cwd_before);
    }
}

TEST_F(Trees, RenameRemoveTakesTheFirstFreeName)
{
    const std::string out = tmp_.dir("out");
    treetest::make_sample(out);
    const std::string out0 = tmp_.dir("out0");
    ASSERT_TRUE(lwtest::TempDir::write(out0 + "\\k.txt", "keep"));

    EXPECT_EQ(os_rename_remove_dir(out.c_str(), 1), OS_RC_SUCCESS);
    EXPECT_FALSE(exists(out));
    EXPECT_FALSE(exists(tmp_ / "out1"));
    EXPECT_EQ(treetest::read_file(out0 + "\\k.txt"), "keep");
}

// ---- a second drive ---------------------------------------------------------------------

using treetest::SecondDrive;

TEST_F(SecondDrive, MoveAcrossDrivesCopiesAndRemoves)
{
    const auto before = tree(src_);
    const std::string dst = root_ + "moved";
    ASSERT_EQ(os_move_dir(src_.c_str(), dst.c_str(), 0), OS_RC_SUCCESS);
    EXPECT_FALSE(exists(src_));
    EXPECT_EQ(tree(dst), before);
    EXPECT_EQ(tree(scratch_ + "\\moved"), before) << "the files are on the mapped drive";
}

TEST_F(SecondDrive, RootsAreNeverRemoved)
{
    ASSERT_TRUE(lwtest::TempDir::write(root_ + "canary.txt", "alive"));
    ASSERT_TRUE(::CreateDirectoryA((root_ + "sub").c_str(), nullptr));
    ASSERT_TRUE(lwtest::TempDir::write(root_ + "sub\\here.txt", "working"));
    // The drive's working directory is sub: a drive name resolved would name it.
    char cwd[MAX_PATH];
    ASSERT_NE(::GetCurrentDirectoryA(MAX_PATH, cwd), 0u);
    ASSERT_TRUE(::SetCurrentDirectoryA((root_ + "sub").c_str()));
    const std::string drive = root_.substr(0, 2);
    const std::string lower = std::string(1, static_cast<char>(letter_ | 0x20)) + ":";
    const std::string spellings[] = {root_, root_ + "sub\\..", root_ + "sub\\..\\", drive + "\\\\",
                                     drive, drive + ".", drive + "..", lower, drive + "/",
                                     "\\\\?\\" + root_, "\\\\.\\" + root_, "\\\\.\\" + drive};
    for (const std::string &p : spellings) {
        SCOPED_TRACE(p);
        EXPECT_EQ(os_remove_minus_r(p.c_str(), 1, 0), OS_RC_PATH_TOO_SHORT);
        EXPECT_EQ(os_remove_minus_r(p.c_str(), 0, 0), OS_RC_PATH_TOO_SHORT);
        EXPECT_EQ(os_rename_remove_dir(p.c_str(), 1), OS_RC_PATH_TOO_SHORT);
        // Across drives a move would remove what it copied from.
        EXPECT_EQ(os_move_dir(p.c_str(), (tmp_ / "moved").c_str(), 0), OS_RC_PATH_TOO_SHORT);
    }
    ::SetCurrentDirectoryA(cwd);
    EXPECT_EQ(treetest::read_file(root_ + "canary.txt"), "alive");
    EXPECT_EQ(treetest::read_file(root_ + "sub\\here.txt"), "working");
    EXPECT_FALSE(exists(tmp_ / "moved"));
}

} // namespace
