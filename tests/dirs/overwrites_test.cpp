// Every path that replaces an existing file, against targets that are hard links or carry
// attributes: the target ends with the whole new contents (or, where the contract refuses a
// read-only target, with its old ones), a file the target shared with another name keeps
// its contents and attributes, and no staged file "~lw*" is left behind.
#include "os/core/os_layer.h"
#include "os/core/win32.h"

#include "lwtemp.h"
#include "treetest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <tuple>

namespace {

// What the writers work with: the target "dst\a.txt" in a directory holding other files, a
// sample tree "src" whose a.txt is the new contents of a merge or unpack, a file "new.txt"
// for the single-file writers, and the archive of src.
struct Ctx {
    std::string tmp;
    std::string src;
    std::string dst;
    std::string target;
    std::string fresh;
    std::string archive;
};

constexpr const char *kFresh = "fresh contents";

struct Writer {
    const char *name;
    int32_t (*run)(const Ctx &c);
    std::string (*contents)(const Ctx &c);  // what the target holds after a success
    int32_t read_only;                      // its refusal of a read-only target; 0: it replaces it
};

void PrintTo(const Writer &w, std::ostream *os) { *os << w.name; }

std::string fresh(const Ctx &) { return kFresh; }
std::string src_file(const Ctx &c) { return treetest::read_file(c.src + "\\a.txt"); }
std::string packed(const Ctx &c) { return treetest::read_file(c.archive); }

const Writer kWriters[] = {
    {"CopyFile", [](const Ctx &c) { return os_copy_file(c.fresh.c_str(), c.target.c_str(), 1); }, fresh, 0},
    {"MoveFile", [](const Ctx &c) { return os_move_file(c.fresh.c_str(), c.target.c_str(), 1); }, fresh, 0},
    // Both refuse a read-only target, as opening it for writing would.
    {"StringToFile", [](const Ctx &c) { return String2File(kFresh, c.target.c_str()); }, fresh,
     OS_RC_CANNOT_OPEN_OUTPUT},
    {"Pack", [](const Ctx &c) { return os_dir2file(c.src.c_str(), c.target.c_str(), 0); }, packed,
     ERROR_ACCESS_DENIED},
    {"Merge", [](const Ctx &c) { return os_copy_dir_ex(c.src.c_str(), c.dst.c_str(), 1); }, src_file, 0},
    {"Unpack", [](const Ctx &c) { return os_file2dir(c.archive.c_str(), c.dst.c_str()); }, src_file, 0},
};

// The target as found: its own file, or a hard link to "outside.txt"; with attributes.
// Attributes belong to the file, not the name: a read-only hard link makes outside.txt
// read-only too, and it must stay so. What Wine does not enforce, these rows show only on
// Windows: its CREATE_ALWAYS does not refuse a hidden or system file, and (run as root, as
// here) it lets a read-only file be opened for writing, truncated, copied over and renamed
// over, so neither a writer that opens the target in place nor the clearing and restoring
// of read-only around a replacement is seen to matter under Wine.
struct Target {
    const char *name;
    bool link;
    DWORD attributes;
};

void PrintTo(const Target &t, std::ostream *os) { *os << t.name; }

const Target kTargets[] = {
    {"Plain", false, 0},
    {"HardLink", true, 0},
    {"ReadOnly", false, FILE_ATTRIBUTE_READONLY},
    {"Hidden", false, FILE_ATTRIBUTE_HIDDEN},
    {"System", false, FILE_ATTRIBUTE_SYSTEM},
    {"HiddenSystem", false, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
    {"ReadOnlyHardLink", true, FILE_ATTRIBUTE_READONLY},
};

class Overwrites : public testing::TestWithParam<std::tuple<Writer, Target>> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.ok());
        c_.tmp = tmp_.path();
        c_.src = tmp_.dir("src");
        ASSERT_NO_FATAL_FAILURE(treetest::make_sample(c_.src));
        c_.archive = tmp_ / "pack.lw";
        ASSERT_EQ(os_dir2file(c_.src.c_str(), c_.archive.c_str(), 0), OS_RC_SUCCESS);
        c_.fresh = tmp_.file("new.txt", kFresh);
        c_.dst = tmp_.dir("dst");
        tmp_.file("dst\\other.txt", "other");
        c_.target = c_.dst + "\\a.txt";
        outside_ = tmp_.file("outside.txt", "outside");
    }

    // Names of staged files anywhere below the temporary directory.
    std::string staged_leftovers() const
    {
        std::string out;
        for (const auto &entry : treetest::tree(tmp_.path())) {
            const std::string &key = entry.first;
            const std::size_t sep = key.find_last_of('\\', key.size() - 2);
            const std::string name = key.substr(sep == std::string::npos ? 0 : sep + 1);
            if (name.size() >= 3 && ::_strnicmp(name.c_str(), "~lw", 3) == 0)
                out += key + " ";
        }
        return out;
    }

    lwtest::TempDir tmp_;
    Ctx c_;
    std::string outside_;
};

TEST_P(Overwrites, ReplaceTheNameOnly)
{
    const auto &[writer, target] = GetParam();
    if (target.link) {
        ASSERT_TRUE(::CreateHardLinkA(c_.target.c_str(), outside_.c_str(), nullptr)) << ::GetLastError();
    } else {
        ASSERT_TRUE(lwtest::TempDir::write(c_.target, "older"));
    }
    if (target.attributes != 0) {
        ASSERT_TRUE(::SetFileAttributesA(c_.target.c_str(), target.attributes)) << ::GetLastError();
        if ((::GetFileAttributesA(c_.target.c_str()) & target.attributes) != target.attributes)
            GTEST_SKIP() << "the file system does not keep these attributes (Wine stores hidden and "
                            "system in extended attributes)";
    }
    const std::string old_contents = treetest::read_file(c_.target);
    const DWORD old_attributes = ::GetFileAttributesA(c_.target.c_str());
    const DWORD outside_attributes = ::GetFileAttributesA(outside_.c_str());

    const int32_t rc = writer.run(c_);
    if (writer.read_only != 0 && (target.attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        EXPECT_EQ(rc, writer.read_only);
        EXPECT_EQ(treetest::read_file(c_.target), old_contents);
        EXPECT_EQ(::GetFileAttributesA(c_.target.c_str()), old_attributes);
    } else {
        EXPECT_EQ(rc, OS_RC_SUCCESS);
        EXPECT_EQ(treetest::read_file(c_.target), writer.contents(c_));
    }
    EXPECT_EQ(treetest::read_file(outside_), "outside");
    EXPECT_EQ(::GetFileAttributesA(outside_.c_str()), outside_attributes);
    EXPECT_EQ(staged_leftovers(), "");
}

INSTANTIATE_TEST_SUITE_P(Each, Overwrites,
                         testing::Combine(testing::ValuesIn(kWriters), testing::ValuesIn(kTargets)),
                         [](const testing::TestParamInfo<std::tuple<Writer, Target>> &info) {
                             return std::string(std::get<0>(info.param).name) + "Over"
                                    + std::get<1>(info.param).name;
                         });

} // namespace
