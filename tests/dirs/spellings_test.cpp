// Every export that removes, moves or writes a tree, against every way of spelling its
// target: the call either does exactly what the name asks, or refuses and changes nothing.
// The whole temporary directory is compared before and after, so a wrong resolution that
// removes, writes or creates anything beside the named path shows, whatever the result code.
#include "os/core/os_layer.h"
#include "os/core/win32.h"

#include "lwtemp.h"
#include "seconddrive.h"
#include "treetest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Listing = std::map<std::string, std::string>;
using treetest::tree;

constexpr const char *kTarget = "parent\\target";   // the named path, below the temp dir

// The process's working directory, put back when the guard goes: the spellings resolve
// through it, and a sandbox inside the test's directory is all they can reach.
class WorkingDir {
public:
    WorkingDir() { ::GetCurrentDirectoryA(MAX_PATH, saved_); }
    ~WorkingDir() { ::SetCurrentDirectoryA(saved_); }
    WorkingDir(const WorkingDir &) = delete;
    WorkingDir &operator=(const WorkingDir &) = delete;

private:
    char saved_[MAX_PATH] = "";
};

// Whether a listing's key (a file "name", a directory "name\" or anything below it) lies at
// or below name. "parent\target2" is not below "parent\target".
bool at_or_below(const std::string &key, const std::string &name)
{
    return key == name || key.compare(0, name.size() + 1, name + "\\") == 0;
}

Listing without(Listing l, const std::string &name)
{
    for (auto it = l.begin(); it != l.end();)
        it = at_or_below(it->first, name) ? l.erase(it) : std::next(it);
    return l;
}

// The entries below the directory name, named relative to it.
Listing below(const Listing &l, const std::string &name)
{
    Listing out;
    for (const auto &[key, contents] : l)
        if (key.size() > name.size() + 1 && at_or_below(key, name))
            out[key.substr(name.size() + 1)] = contents;
    return out;
}

// l with the directory name holding sub as well (sub's files win).
Listing graft(Listing l, const std::string &name, const Listing &sub)
{
    l[name + "\\"] = "";
    for (const auto &[key, contents] : sub)
        l[name + "\\" + key] = contents;
    return l;
}

// What differs between two listings, one line per name; "" when they agree.
std::string difference(const Listing &want, const Listing &got)
{
    std::string out;
    for (const auto &[key, contents] : want) {
        const auto it = got.find(key);
        if (it == got.end())
            out += "  missing: " + key + "\n";
        else if (it->second != contents)
            out += "  changed: " + key + "\n";
    }
    for (const auto &entry : got)
        if (want.count(entry.first) == 0)
            out += "  extra:   " + entry.first + "\n";
    return out;
}

// What the operations work with: the temporary directory, a sample tree "src" in it, and
// "pack.lw", the archive of src (also what packing src anywhere must write).
struct Ctx {
    std::string tmp;
    std::string src;
    std::string archive;
    std::string packed;
};

// What stands at the named path before the call.
enum class Before {
    kSample,        // a directory holding a sample tree
    kOldFiles,      // a directory holding a.txt (older than src's) and mine.txt
    kAbsent,        // nothing
    kOldArchive,    // a file
};

// What an operation makes at the named path.
enum class Makes {
    kNothing,       // it removes or moves away
    kTree,          // directories and files
    kFile,          // the archive
};

// The listing after a success, from the listing before.
using Done = Listing (*)(const Ctx &c, const Listing &before);

struct Op {
    const char *name;
    Before before;
    Makes makes;
    int32_t (*run)(const Ctx &c, const char *spelled);
    Done done;
};

void PrintTo(const Op &op, std::ostream *os) { *os << op.name; }

Listing removed(const Ctx &, const Listing &b) { return without(b, kTarget); }
Listing src_added(const Ctx &, const Listing &b) { return graft(b, kTarget, below(b, "src")); }
Listing packed(const Ctx &c, const Listing &b)
{
    Listing l = b;
    l[kTarget] = c.packed;
    return l;
}

const Op kOps[] = {
    {"RemoveForce0", Before::kSample, Makes::kNothing,
     [](const Ctx &, const char *s) { return os_remove_minus_r(s, 0, 0); }, removed},
    {"RemoveForce1", Before::kSample, Makes::kNothing,
     [](const Ctx &, const char *s) { return os_remove_minus_r(s, 1, 0); }, removed},
    {"RenameRemove", Before::kSample, Makes::kNothing,
     [](const Ctx &, const char *s) { return os_rename_remove_dir(s, 1); }, removed},
    {"MoveAway", Before::kSample, Makes::kNothing,
     [](const Ctx &c, const char *s) { return os_move_dir(s, (c.tmp + "\\moved").c_str(), 0); },
     [](const Ctx &, const Listing &b) { return graft(without(b, kTarget), "moved", below(b, kTarget)); }},
    {"MoveHere", Before::kAbsent, Makes::kTree,
     [](const Ctx &c, const char *s) { return os_move_dir(c.src.c_str(), s, 0); },
     [](const Ctx &, const Listing &b) { return graft(without(b, "src"), kTarget, below(b, "src")); }},
    {"Copy", Before::kAbsent, Makes::kTree,
     [](const Ctx &c, const char *s) { return os_copy_dir(c.src.c_str(), s); }, src_added},
    {"Merge", Before::kOldFiles, Makes::kTree,
     [](const Ctx &c, const char *s) { return os_copy_dir_ex(c.src.c_str(), s, 1); }, src_added},
    {"Pack", Before::kAbsent, Makes::kFile,
     [](const Ctx &c, const char *s) { return os_dir2file(c.src.c_str(), s, 0); }, packed},
    {"Repack", Before::kOldArchive, Makes::kFile,
     [](const Ctx &c, const char *s) { return os_dir2file(c.src.c_str(), s, 0); }, packed},
    // The sample has no empty directory, so its archive recreates all of it.
    {"Unpack", Before::kOldFiles, Makes::kTree,
     [](const Ctx &c, const char *s) { return os_file2dir(c.archive.c_str(), s); }, src_added},
    {"UnpackNew", Before::kAbsent, Makes::kTree,
     [](const Ctx &c, const char *s) { return os_file2dir(c.archive.c_str(), s); }, src_added},
    {"MakePath", Before::kAbsent, Makes::kTree,
     [](const Ctx &, const char *s) { return os_make_path(s); },
     [](const Ctx &, const Listing &b) {
         Listing l = b;
         l[std::string(kTarget) + "\\"] = "";
         return l;
     }},
};

std::string with_slashes(std::string s)
{
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

// The temp directory's 8.3 form; "" when the system gives none that differs.
std::string short_form(const std::string &path)
{
    char buf[MAX_PATH];
    const DWORD n = ::GetShortPathNameA(path.c_str(), buf, MAX_PATH);
    return n != 0 && n < MAX_PATH && path != buf ? std::string(buf) : std::string();
}

// A spelling of <tmp>\parent\target, resolved from the working directory cwd (below tmp).
// "" from make means the system cannot spell it so; skip says why.
struct Spelling {
    const char *name;
    const char *cwd;
    std::string (*make)(const std::string &tmp);
    const char *skip;
};

void PrintTo(const Spelling &s, std::ostream *os) { *os << s.name; }

const Spelling kSpellings[] = {
    {"Absolute", "elsewhere", [](const std::string &t) { return t + "\\parent\\target"; }, ""},
    // The drive's own working directory, which is the process's when the drive is its drive.
    {"DriveRelative", "parent",
     [](const std::string &t) { return t[1] == ':' ? t.substr(0, 2) + "target" : std::string(); },
     "the temporary directory has no drive letter"},
    {"Relative", "parent", [](const std::string &) { return std::string("target"); }, ""},
    {"DotRelative", "parent", [](const std::string &) { return std::string(".\\target"); }, ""},
    {"FromElsewhere", "elsewhere", [](const std::string &) { return std::string("..\\parent\\target"); }, ""},
    {"DotComponent", "elsewhere", [](const std::string &t) { return t + "\\parent\\.\\target"; }, ""},
    // x does not exist: ".." is resolved by the name alone.
    {"DotDotComponent", "elsewhere", [](const std::string &t) { return t + "\\parent\\x\\..\\target"; }, ""},
    {"ForwardSlashes", "elsewhere",
     [](const std::string &t) { return with_slashes(t + "\\parent\\target"); }, ""},
    {"DoubledSeparators", "elsewhere", [](const std::string &t) { return t + "\\\\parent\\\\target"; }, ""},
    {"TrailingSeparator", "elsewhere", [](const std::string &t) { return t + "\\parent\\target\\"; }, ""},
    {"TrailingSlash", "elsewhere", [](const std::string &t) { return t + "\\parent\\target/"; }, ""},
    {"TrailingDotComponent", "elsewhere", [](const std::string &t) { return t + "\\parent\\target\\."; }, ""},
    // Windows drops the trailing dots and spaces of a path's last component; so does Wine
    // (8.0). Of an inner component both drop a single trailing dot but keep spaces: "target \a"
    // is no file of "target".
    {"TrailingDot", "elsewhere", [](const std::string &t) { return t + "\\parent\\target."; }, ""},
    {"TrailingSpace", "elsewhere", [](const std::string &t) { return t + "\\parent\\target "; }, ""},
    {"Verbatim", "elsewhere", [](const std::string &t) { return "\\\\?\\" + t + "\\parent\\target"; }, ""},
    {"DeviceNamespace", "elsewhere",
     [](const std::string &t) { return "\\\\.\\" + t + "\\parent\\target"; }, ""},
    // parent and target are 8.3 names already; the temp directory's name is not.
    {"ShortName", "elsewhere",
     [](const std::string &t) {
         const std::string s = short_form(t);
         return s.empty() ? s : s + "\\parent\\target";
     },
     "the system gives the temporary directory no 8.3 name of its own"},
};

// Device names in the target's place. None can become a directory, so the writers that make
// directories refuse each and change nothing. An archive written to NUL is discarded, which
// is a caller's legitimate wish: packing there succeeds and changes nothing. Packing to CON
// or COM1 is not tried: it would reach the host's console or serial port (Wine maps COM1 to
// /dev/ttyS0). "target\NUL" is the device too, for Wine as for Windows before 11.
const Spelling kDevices[] = {
    {"Nul", "parent", [](const std::string &) { return std::string("NUL"); }, ""},
    {"Con", "parent", [](const std::string &) { return std::string("CON"); }, ""},
    {"Com1", "parent", [](const std::string &) { return std::string("COM1"); }, ""},
    {"TargetNul", "parent", [](const std::string &t) { return t + "\\parent\\target\\NUL"; }, ""},
};

class Spellings : public testing::TestWithParam<std::tuple<Op, Spelling>> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.ok());
        c_.tmp = tmp_.path();
        c_.src = tmp_.dir("src");
        ASSERT_NO_FATAL_FAILURE(treetest::make_sample(c_.src));
        c_.archive = tmp_ / "pack.lw";
        ASSERT_EQ(os_dir2file(c_.src.c_str(), c_.archive.c_str(), 0), OS_RC_SUCCESS);
        c_.packed = treetest::read_file(c_.archive);
        // Canaries where a wrong resolution would land: the working directories, the
        // target's parent, and a sibling whose name starts like the target's.
        const std::string parent = tmp_.dir("parent");
        ASSERT_TRUE(lwtest::TempDir::write(parent + "\\canary.txt", "parent"));
        tmp_.dir("parent\\target2");
        ASSERT_TRUE(lwtest::TempDir::write(parent + "\\target2\\keep.txt", "sibling"));
        tmp_.dir("elsewhere");
        ASSERT_TRUE(lwtest::TempDir::write(tmp_ / "elsewhere\\canary.txt", "elsewhere"));
    }

    void prepare(Before before)
    {
        const std::string target = tmp_ / kTarget;
        switch (before) {
        case Before::kSample:
            tmp_.dir(kTarget);
            treetest::make_sample(target);
            break;
        case Before::kOldFiles:
            tmp_.dir(kTarget);
            ASSERT_TRUE(lwtest::TempDir::write(target + "\\a.txt", "older"));
            ASSERT_TRUE(lwtest::TempDir::write(target + "\\mine.txt", "kept"));
            break;
        case Before::kOldArchive:
            ASSERT_TRUE(lwtest::TempDir::write(target, "an older archive"));
            break;
        case Before::kAbsent:
            break;
        }
    }

    // Runs op on spelled from the working directory cwd; checks that it did what a success
    // promises (done), or nothing. Returns its result.
    int32_t run(const Op &op, const std::string &spelled, const char *cwd, Done done)
    {
        SCOPED_TRACE(spelled);
        const WorkingDir back;
        EXPECT_TRUE(::SetCurrentDirectoryA((tmp_ / cwd).c_str()));
        const Listing before = tree(tmp_.path());
        const int32_t rc = op.run(c_, spelled.c_str());
        const Listing after = tree(tmp_.path());
        RecordProperty("rc", rc);
        if (rc == OS_RC_SUCCESS)
            EXPECT_EQ(difference(done(c_, before), after), "") << "succeeded";
        else
            EXPECT_EQ(difference(before, after), "") << "refused with " << rc;
        return rc;
    }

    lwtest::TempDir tmp_{"spellings"};   // a long name: it has an 8.3 form of its own
    Ctx c_;
};

TEST_P(Spellings, DoExactlyWhatTheyNameOrNothing)
{
    const auto &[op, spelling] = GetParam();
    const std::string spelled = spelling.make(c_.tmp);
    if (spelled.empty())
        GTEST_SKIP() << spelling.skip;
    ASSERT_NO_FATAL_FAILURE(prepare(op.before));
    const int32_t rc = run(op, spelled, spelling.cwd, op.done);
    if (std::string(spelling.name) == "Absolute") {
        EXPECT_EQ(rc, OS_RC_SUCCESS) << "the plain spelling works";
    }
}

std::string row_name(const testing::TestParamInfo<std::tuple<Op, Spelling>> &info)
{
    return std::string(std::get<0>(info.param).name) + "At" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Each, Spellings,
                         testing::Combine(testing::ValuesIn(kOps), testing::ValuesIn(kSpellings)), row_name);

class Devices : public Spellings {};

std::vector<Op> writers()
{
    std::vector<Op> out;
    for (const Op &op : kOps)
        if (op.makes != Makes::kNothing)
            out.push_back(op);
    return out;
}

TEST_P(Devices, AreNoDirectories)
{
    const auto &[op, device] = GetParam();
    const bool archive = op.makes == Makes::kFile;
    const std::string name = device.name;
    if (archive && (name == "Con" || name == "Com1"))
        GTEST_SKIP() << "an archive written there would reach the host's console or serial port";
    ASSERT_NO_FATAL_FAILURE(prepare(op.before));
    // Nothing of the file system is written, even when the device takes the archive.
    const int32_t rc = run(op, device.make(c_.tmp), device.cwd,
                           [](const Ctx &, const Listing &b) { return b; });
    if (!archive) {
        EXPECT_NE(rc, OS_RC_SUCCESS) << "a device is no directory";
    } else if (name == "Nul") {
        EXPECT_EQ(rc, OS_RC_SUCCESS) << "an archive may be discarded";
    }
}

INSTANTIATE_TEST_SUITE_P(Each, Devices,
                         testing::Combine(testing::ValuesIn(writers()), testing::ValuesIn(kDevices)), row_name);

// ---- roots ------------------------------------------------------------------------------

// A drive's root in every spelling, on a drive of the test's own whose working directory is
// "sub": every export refuses it and changes nothing, neither on the drive nor elsewhere.
class Roots : public treetest::SecondDrive, public testing::WithParamInterface<Op> {};

TEST_P(Roots, AreRefusedUnchanged)
{
    const Op &op = GetParam();
    Ctx c{tmp_.path(), src_, tmp_ / "pack.lw", ""};
    ASSERT_EQ(os_dir2file(c.src.c_str(), c.archive.c_str(), 0), OS_RC_SUCCESS);
    ASSERT_TRUE(lwtest::TempDir::write(root_ + "canary.txt", "root"));
    ASSERT_TRUE(::CreateDirectoryA((root_ + "sub").c_str(), nullptr));
    ASSERT_TRUE(lwtest::TempDir::write(root_ + "sub\\canary.txt", "working directory"));
    const WorkingDir back;
    ASSERT_TRUE(::SetCurrentDirectoryA((root_ + "sub").c_str()));
    const std::string drive = root_.substr(0, 2);
    const std::string spellings[] = {drive,          drive + ".",           root_,
                                     drive + "/",    "\\\\?\\" + root_,     "\\\\.\\" + root_,
                                     root_ + "sub\\.."};
    for (const std::string &p : spellings) {
        SCOPED_TRACE(p);
        const Listing before = tree(tmp_.path());
        EXPECT_NE(op.run(c, p.c_str()), OS_RC_SUCCESS);
        EXPECT_EQ(difference(before, tree(tmp_.path())), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Each, Roots, testing::ValuesIn(kOps),
                         [](const testing::TestParamInfo<Op> &info) { return std::string(info.param.name); });

} // namespace
