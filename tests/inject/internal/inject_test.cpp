// Every operation that removes, replaces, moves or writes a caller's files, run once for each
// file-system call it makes, with that call failing (lwinject.h). Whatever fails, the
// operation reports success only for complete work, leaves its source whole (a move: each
// file in the source or whole in the target), leaves each file it replaces with the old or
// the whole new content, and changes nothing outside its source and target.
#include "os/core/os_layer.h"
#include "os/core/handle.h"

#include "lwinject.h"
#include "lwtemp.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr long kMaxFailurePoints = 2000;
constexpr std::size_t kRunsShown = 8;       // failing runs described in full
constexpr std::size_t kCallsShown = 10;     // calls shown after the failing one

// ---- what a directory holds, read with the system's calls ------------------------------

struct Node {
    bool dir = false;
    std::string data;
    bool operator==(const Node &o) const { return dir == o.dir && data == o.data; }
    bool operator!=(const Node &o) const { return !(*this == o); }
};
using Tree = std::map<std::string, Node>;   // name relative to the fixture's root

bool read_whole(const std::string &path, std::string *data)
{
    const HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    char buf[65536];
    DWORD got = 0;
    bool ok = true;
    data->clear();
    while ((ok = ::ReadFile(h, buf, sizeof buf, &got, nullptr) != 0) && got > 0)
        data->append(buf, got);
    ::CloseHandle(h);
    return ok;
}

void walk(const std::string &dir, const std::string &rel, Tree *tree)
{
    WIN32_FIND_DATAA fd;
    const HANDLE h = ::FindFirstFileA((dir + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string name = fd.cFileName;
        if (name == "." || name == "..")
            continue;
        const std::string r = rel.empty() ? name : rel + "\\" + name;
        Node &n = (*tree)[r];
        n.dir = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (n.dir)
            walk(dir + "\\" + name, r, tree);
        else if (!read_whole(dir + "\\" + name, &n.data))
            n.data = "<unreadable>";
    } while (::FindNextFileA(h, &fd));
    ::FindClose(h);
}

Tree snapshot(const std::string &root)
{
    Tree t;
    walk(root, "", &t);
    return t;
}

// The names directly in the process's temporary directory, where a temporary file made
// away from the target would be left behind.
std::set<std::string> temp_names()
{
    char dir[MAX_PATH];
    std::set<std::string> names;
    if (::GetTempPathA(sizeof dir, dir) == 0)
        return names;
    WIN32_FIND_DATAA fd;
    const HANDLE h = ::FindFirstFileA((std::string(dir) + "*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do
        names.insert(fd.cFileName);
    while (::FindNextFileA(h, &fd));
    ::FindClose(h);
    return names;
}

// What a run added to or removed from the temporary directory.
std::vector<std::string> temp_changes(std::set<std::string> *known)
{
    const std::set<std::string> now = temp_names();
    std::vector<std::string> changes;
    for (const std::string &n : now)
        if (known->count(n) == 0)
            changes.push_back("stray " + n + " left in the temporary directory");
    for (const std::string &n : *known)
        if (now.count(n) == 0)
            changes.push_back(n + " went from the temporary directory");
    *known = now;
    return changes;
}

std::string show(const Tree &t, const std::string &name)
{
    const auto it = t.find(name);
    if (it == t.end())
        return "missing";
    if (it->second.dir)
        return "a directory";
    const std::string &d = it->second.data;
    bool text = d.size() <= 48;
    for (const char c : d)
        text = text && std::isprint(static_cast<unsigned char>(c));
    return text ? "\"" + d + "\"" : std::to_string(d.size()) + " bytes";
}

// Where two versions of one size part: a zero-filled file has the size of the whole one.
std::string first_difference(const Tree &a, const Tree &b, const std::string &name)
{
    const auto x = a.find(name);
    const auto y = b.find(name);
    if (x == a.end() || y == b.end() || x->second.dir || y->second.dir
        || x->second.data.size() != y->second.data.size())
        return "";
    const std::string &p = x->second.data;
    const std::string &q = y->second.data;
    std::size_t i = 0;
    while (i < p.size() && p[i] == q[i])
        ++i;
    return i < p.size() ? ", first difference at byte " + std::to_string(i) : "";
}

bool same(const Tree &a, const Tree &b, const std::string &name)
{
    const auto x = a.find(name);
    const auto y = b.find(name);
    if (x == a.end() || y == b.end())
        return (x == a.end()) == (y == b.end());
    return x->second == y->second;
}

// ---- fixtures --------------------------------------------------------------------------

using Files = std::vector<std::pair<std::string, std::string>>;

void put(const std::string &path, const std::string &data)
{
    if (!lwtest::TempDir::write(path, data))
        ADD_FAILURE() << "cannot write " << path;
}

void make_dir(const std::string &path)
{
    if (!::CreateDirectoryA(path.c_str(), nullptr))
        ADD_FAILURE() << "cannot create " << path << ": " << ::GetLastError();
}

// Distinct contents: text, every byte value ('\0', CR, LF and '\\' among them), an empty
// file and two files one directory down. The binary file is larger than the 64 KB pieces
// the archive code reads and writes, so a failure can fall in the middle of a file.
const Files &source_files()
{
    static const Files files = [] {
        std::string bytes;
        for (int i = 0; i < 70000; ++i)
            bytes += static_cast<char>((i * 7 + i / 256) & 0xFF);
        return Files{{"alpha.txt", "alpha: the first file\r\nof two lines\r\n"},
                     {"beta.bin", bytes},
                     {"empty.dat", ""},
                     {"sub\\gamma.txt", "gamma: below sub"},
                     {"sub\\delta.txt", "delta: below sub as well, and longer"}};
    }();
    return files;
}

// What an earlier installation left: older versions of two files, one file of its own.
const Files &older_files()
{
    static const Files files = {{"alpha.txt", "alpha, version 1"},
                                {"sub\\gamma.txt", "gamma, version 1"},
                                {"keep.txt", "the target's own file"}};
    return files;
}

void tree(const std::string &dir, const Files &files)
{
    make_dir(dir);
    make_dir(dir + "\\sub");
    for (const auto &f : files)
        put(dir + "\\" + f.first, f.second);
}

// The directory archive of files as os_dir2file writes it for the directory from.
std::string archive_of(const std::string &from, const Files &files)
{
    char field[16];
    std::snprintf(field, sizeof field, "%04u", static_cast<unsigned>(from.size()));
    std::string a = std::string("1000") + field + from + "\\";
    for (const auto &f : files) {
        std::snprintf(field, sizeof field, "%04u", static_cast<unsigned>(f.first.size()));
        a += field + f.first;
        std::snprintf(field, sizeof field, "%08u", static_cast<unsigned>(f.second.size()));
        a += field + f.second;
    }
    return a;
}

std::string at(const std::string &root, const char *name) { return root + "\\" + name; }

// ---- the operations --------------------------------------------------------------------

enum class Kind {
    kCopy,      // the source must stay as it was
    kMove,      // each source file stays or arrives whole
    kRemove,    // what is left of the target is as it was
};

struct Op {
    const char *name;
    const char *label;          // printed with the count of failure points
    Kind kind;
    const char *source;         // below the root; "" for none
    const char *target;
    bool renames;               // the target may first be renamed to target<digits>
    void (*build)(const std::string &root);
    int32_t (*run)(const std::string &root);
};

const char kCanary[] = "the canary beside the target";
const char kMessage[] = "inject: a line for the log";

void with_canary(const std::string &root) { put(at(root, "canary.txt"), kCanary); }

void two_files(const std::string &root)
{
    with_canary(root);
    put(at(root, "src.txt"), "the source's content, new");
    put(at(root, "dst.txt"), "the target's content, old");
}

void source_tree(const std::string &root)
{
    with_canary(root);
    tree(at(root, "src"), source_files());
}

void source_and_older_target(const std::string &root)
{
    source_tree(root);
    tree(at(root, "dst"), older_files());
}

void victim_tree(const std::string &root)
{
    with_canary(root);
    tree(at(root, "victim"), source_files());
    // Only force removes it: the attribute is cleared first.
    ::SetFileAttributesA(at(root, "victim\\sub\\gamma.txt").c_str(), FILE_ATTRIBUTE_READONLY);
}

const Op kOps[] = {
    {"RemoveFile", "os_remove_file", Kind::kRemove, "", "victim.txt", false,
     [](const std::string &root) {
         with_canary(root);
         put(at(root, "victim.txt"), "the file to remove");
     },
     [](const std::string &root) { return os_remove_file(at(root, "victim.txt").c_str(), 0); }},
    {"RemoveFileForced", "os_remove_file (read-only, force)", Kind::kRemove, "", "victim.txt", false,
     [](const std::string &root) {
         with_canary(root);
         put(at(root, "victim.txt"), "the file to remove");
         ::SetFileAttributesA(at(root, "victim.txt").c_str(), FILE_ATTRIBUTE_READONLY);
     },
     [](const std::string &root) { return os_remove_file(at(root, "victim.txt").c_str(), 1); }},
    {"CopyFileKeepsTarget", "os_copy_file (overwrite 0, onto an existing target)", Kind::kCopy,
     "src.txt", "dst.txt", false, two_files,
     [](const std::string &root) {
         return os_copy_file(at(root, "src.txt").c_str(), at(root, "dst.txt").c_str(), 0);
     }},
    {"CopyFileOverwrites", "os_copy_file (overwrite 1, onto an existing target)", Kind::kCopy,
     "src.txt", "dst.txt", false, two_files,
     [](const std::string &root) {
         return os_copy_file(at(root, "src.txt").c_str(), at(root, "dst.txt").c_str(), 1);
     }},
    {"MoveFileKeepsTarget", "os_move_file (overwrite 0, onto an existing target)", Kind::kMove,
     "src.txt", "dst.txt", false, two_files,
     [](const std::string &root) {
         return os_move_file(at(root, "src.txt").c_str(), at(root, "dst.txt").c_str(), 0);
     }},
    {"MoveFileOverwrites", "os_move_file (overwrite 1, onto an existing target)", Kind::kMove,
     "src.txt", "dst.txt", false, two_files,
     [](const std::string &root) {
         return os_move_file(at(root, "src.txt").c_str(), at(root, "dst.txt").c_str(), 1);
     }},
    {"StringToFile", "String2File (onto an existing file)", Kind::kCopy, "", "out.txt", false,
     [](const std::string &root) {
         with_canary(root);
         put(at(root, "out.txt"), "the old content\r\n");
     },
     [](const std::string &root) {
         return String2File("new: CR LF\\r\\n, a zero \\0 and a backslash \\\\", at(root, "out.txt").c_str());
     }},
    {"CopyDir", "os_copy_dir", Kind::kCopy, "src", "dst", false, source_tree,
     [](const std::string &root) { return os_copy_dir(at(root, "src").c_str(), at(root, "dst").c_str()); }},
    {"CopyDirMerge", "os_copy_dir_ex (merge into older versions)", Kind::kCopy, "src", "dst", false,
     source_and_older_target,
     [](const std::string &root) {
         return os_copy_dir_ex(at(root, "src").c_str(), at(root, "dst").c_str(), 1);
     }},
    {"MoveDirRename", "os_move_dir (same drive)", Kind::kMove, "src", "dst", false, source_tree,
     [](const std::string &root) { return os_move_dir(at(root, "src").c_str(), at(root, "dst").c_str(), 0); }},
    // Names that differ in their first byte ("c:" and "C:") take the copy-and-remove route.
    {"MoveDirCopyRoute", "os_move_dir (copy, then remove the source)", Kind::kMove, "src", "dst", false,
     source_tree,
     [](const std::string &root) {
         std::string from = at(root, "src");
         std::string to = at(root, "dst");
         from[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(from[0])));
         to[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(to[0])));
         return os_move_dir(from.c_str(), to.c_str(), 0);
     }},
    {"RemoveTree", "os_remove_minus_r (force)", Kind::kRemove, "", "victim", false, victim_tree,
     [](const std::string &root) { return os_remove_minus_r(at(root, "victim").c_str(), 1, 0); }},
    // victim0 belongs to someone else: the rename must pass it by.
    {"RenameRemoveDir", "os_rename_remove_dir (force)", Kind::kRemove, "", "victim", true,
     [](const std::string &root) {
         victim_tree(root);
         make_dir(at(root, "victim0"));
         put(at(root, "victim0\\other.txt"), "a neighbour's file");
     },
     [](const std::string &root) { return os_rename_remove_dir(at(root, "victim").c_str(), 1); }},
    {"DirToFile", "os_dir2file (onto an older archive)", Kind::kCopy, "src", "arch.dat", false,
     [](const std::string &root) {
         source_tree(root);
         put(at(root, "arch.dat"), archive_of("C:\\older", older_files()));
     },
     [](const std::string &root) {
         return os_dir2file(at(root, "src").c_str(), at(root, "arch.dat").c_str(), 0);
     }},
    {"FileToDir", "os_file2dir (into older versions)", Kind::kCopy, "arch.dat", "dst", false,
     [](const std::string &root) {
         with_canary(root);
         put(at(root, "arch.dat"), archive_of("C:\\packed", source_files()));
         tree(at(root, "dst"), older_files());
     },
     [](const std::string &root) {
         return os_file2dir(at(root, "arch.dat").c_str(), at(root, "dst").c_str());
     }},
    {"MakePath", "os_make_path", Kind::kCopy, "", "mk\\new1", false,
     [](const std::string &root) {
         with_canary(root);
         make_dir(at(root, "mk"));
         put(at(root, "mk\\kept.txt"), "a file beside the new directories");
     },
     [](const std::string &root) { return os_make_path(at(root, "mk\\new1\\new2").c_str()); }},
    {"MessageBox", "os_messagebox (into the no-pop-ups file)", Kind::kCopy, "", "log\\msgs.txt", false,
     [](const std::string &root) {
         with_canary(root);
         make_dir(at(root, "log"));
         put(at(root, "log\\msgs.txt"), "an earlier message\n");
         EXPECT_EQ(os_setnopopups(at(root, "log\\msgs.txt").c_str()), OS_RC_SUCCESS);
     },
     [](const std::string &) { return os_messagebox(nullptr, kMessage, "inject", 0); }},
};

// ---- the invariants --------------------------------------------------------------------

bool under(const std::string &name, const std::string &area)
{
    return !area.empty() && name.compare(0, area.size(), area) == 0
           && (name.size() == area.size() || name[area.size()] == '\\');
}

// The victim's name for a name below victim<digits>, a sibling the operation renamed the
// victim to (one that was not there before); "" for any other name.
std::string renamed_back(const std::string &name, const std::string &victim, const Tree &before)
{
    if (name.compare(0, victim.size(), victim) != 0)
        return "";
    std::size_t end = victim.size();
    while (end < name.size() && std::isdigit(static_cast<unsigned char>(name[end])))
        ++end;
    if (end == victim.size() || (end < name.size() && name[end] != '\\')
        || before.count(name.substr(0, end)) != 0)
        return "";
    return victim + name.substr(end);
}

std::string rc_text(int32_t rc)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%lX", static_cast<unsigned long>(rc));
    return buf;
}

struct Expected {
    const Tree &before;     // the fixture
    const Tree &done;       // after the run without a fault
    int32_t done_rc;
};

std::vector<std::string> broken_invariants(const Op &op, const Expected &x, const Tree &after, int32_t rc)
{
    std::vector<std::string> bad;
    const std::string source = op.source;
    const std::string target = op.target;
    const auto renamed = [&](const std::string &n) {
        return op.renames ? renamed_back(n, target, x.before) : std::string();
    };
    std::set<std::string> names;
    for (const Tree *t : {&x.before, &x.done, &after})
        for (const auto &e : *t)
            names.insert(e.first);

    for (const std::string &n : names)
        if (!under(n, source) && !under(n, target) && renamed(n).empty() && !same(x.before, after, n))
            bad.push_back("outside source and target, " + n + " was " + show(x.before, n) + ", is "
                          + show(after, n));

    // Success stands for the complete work; the checks below hold whatever is reported.
    if (rc == OS_RC_SUCCESS && x.done_rc != OS_RC_SUCCESS) {
        bad.push_back("reports success where the run without a fault reports " + rc_text(x.done_rc));
    } else if (rc == OS_RC_SUCCESS) {
        std::string differs;
        for (const std::string &n : names)
            if ((under(n, source) || under(n, target) || !renamed(n).empty()) && !same(x.done, after, n))
                differs += " " + n + " (" + show(after, n) + ", complete: " + show(x.done, n)
                           + first_difference(after, x.done, n) + ")";
        if (!differs.empty())
            bad.push_back("reports success before the work is complete:" + differs);
    }

    for (const std::string &n : names) {
        if (under(n, source)) {
            const auto was = x.before.find(n);
            if (was == x.before.end()) {
                if (after.count(n) != 0)
                    bad.push_back("stray " + n + " left in the source");
            } else if (op.kind == Kind::kMove) {
                const std::string moved = target + n.substr(source.size());
                if (!was->second.dir && !same(x.before, after, n)
                    && !(after.count(moved) != 0 && after.at(moved) == was->second))
                    bad.push_back("source file " + n + " is lost: " + show(after, n) + " in the source, "
                                  + show(after, moved) + " at " + moved);
            } else if (!same(x.before, after, n)) {
                bad.push_back("the source's " + n + " was " + show(x.before, n) + ", is " + show(after, n));
            }
        } else if (op.kind == Kind::kRemove && (under(n, target) || !renamed(n).empty())) {
            const std::string was = under(n, target) ? n : renamed(n);
            if (after.count(n) != 0 && !(x.before.count(was) != 0 && x.before.at(was) == after.at(n)))
                bad.push_back(n + " is left as " + show(after, n) + " where it was " + show(x.before, was));
        } else if (under(n, target)) {
            if (x.before.count(n) != 0) {
                if (!same(x.before, after, n) && !(x.done.count(n) != 0 && same(x.done, after, n)))
                    bad.push_back(n + " was " + show(x.before, n) + ", is " + show(after, n)
                                  + (same(x.before, x.done, n) ? std::string(" (kept by complete work)")
                                                               : ", complete work leaves " + show(x.done, n)));
            } else if (after.count(n) != 0 && x.done.count(n) == 0) {
                bad.push_back("stray " + n + " left in the target (" + show(after, n) + ")");
            }
        }
    }
    return bad;
}

// ---- the runs --------------------------------------------------------------------------

// The process gets a temporary directory of its own, so that a stray file there is this
// program's: other test programs run at the same time in the same Wine prefix. In it lies
// the no-pop-ups file the tree operations report unreadable entries to. The process's first
// message empties that file and later ones append: the first is spent here, so the message
// test sees appending whichever test runs first.
std::string g_popups;

class Sandbox : public testing::Environment {
public:
    void SetUp() override
    {
        temp_ = std::make_unique<lwtest::TempDir>("lwinj");
        ASSERT_TRUE(temp_->ok());
        ASSERT_TRUE(::SetEnvironmentVariableA("TMP", temp_->path().c_str()));
        ASSERT_TRUE(::SetEnvironmentVariableA("TEMP", temp_->path().c_str()));
        g_popups = *temp_ / "popups.txt";
        ASSERT_EQ(os_setnopopups(g_popups.c_str()), OS_RC_SUCCESS);
        ASSERT_EQ(os_messagebox(nullptr, "inject: messages of the runs", "inject", 0), OS_RC_SUCCESS);
    }
    void TearDown() override { temp_.reset(); }

private:
    std::unique_ptr<lwtest::TempDir> temp_;
};

const testing::Environment *const kSandbox = testing::AddGlobalTestEnvironment(new Sandbox);

// Removes whatever the last run left (read-only entries too) and builds the fixture again;
// false when something cannot be removed: the last run left a file open.
bool fresh_fixture(const Op &op, const std::string &root)
{
    if (!lwtest::remove_tree(root) || !::CreateDirectoryA(root.c_str(), nullptr))
        return false;
    op.build(root);
    return true;
}

struct Broken {
    long k;
    std::string call;
    std::vector<std::string> what;
    std::vector<std::string> then;      // the calls after the failing one
};

// Names below the fixture's root, shown relative to it (either case of the drive letter).
std::string relative(std::string s, const std::string &root)
{
    const std::string prefix = root + "\\";
    for (std::size_t i = 0; i + prefix.size() <= s.size(); ++i)
        if (::_strnicmp(s.c_str() + i, prefix.c_str(), prefix.size()) == 0)
            s.erase(i, prefix.size());
    return s;
}

std::string describe(const Broken &b, const std::string &root)
{
    std::string s = "call " + std::to_string(b.k) + " fails, " + relative(b.call, root) + ":";
    for (const std::string &w : b.what)
        s += "\n    " + w;
    if (!b.then.empty()) {
        s += "\n    then:";
        for (const std::string &c : b.then)
            s += " " + relative(c, root) + ";";
    }
    return s;
}

void PrintTo(const Op &op, std::ostream *os) { *os << op.name; }

class Inject : public testing::TestWithParam<Op> {};

TEST_P(Inject, KeepsCallersDataWhateverCallFails)
{
    const Op &op = GetParam();
    ASSERT_EQ(os_setnopopups(g_popups.c_str()), OS_RC_SUCCESS);
    lwtest::TempDir tmp("case");
    ASSERT_TRUE(tmp.ok());
    const std::string root = tmp / "w";
    char cwd[MAX_PATH];
    ASSERT_NE(::GetCurrentDirectoryA(sizeof cwd, cwd), 0u);

    ASSERT_TRUE(fresh_fixture(op, root));
    const Tree before = snapshot(root);
    std::set<std::string> in_temp = temp_names();
    int32_t done_rc = 0;
    long calls = 0;
    {
        lwinject::Fault count(0);
        done_rc = op.run(root);
        calls = count.calls();
    }
    ::SetCurrentDirectoryA(cwd);
    const Tree done = snapshot(root);
    for (const std::string &change : temp_changes(&in_temp))
        ADD_FAILURE() << op.label << " without a fault: " << change;
    ASSERT_GT(calls, 0) << "the seam saw none of the operation's calls";
    ASSERT_TRUE(done_rc == OS_RC_SUCCESS || done_rc == OS_RC_TARGET_EXISTS)
        << "without a fault the operation reports " << rc_text(done_rc);
    const Expected expected{before, done, done_rc};

    std::vector<Broken> broken;
    long k = 1;
    for (; k <= kMaxFailurePoints; ++k) {
        ASSERT_TRUE(fresh_fixture(op, root)) << "after call " << k - 1 << " failed, something in "
                                             << root << " stays open or cannot be removed";
        int32_t rc = 0;
        bool fired = false;
        std::string call;
        std::vector<std::string> log;
        {
            lwinject::Fault fault(k);
            rc = op.run(root);
            fired = fault.fired();
            call = fault.failed_call();
            log = fault.log();
        }
        ::SetCurrentDirectoryA(cwd);        // runs stay independent whatever a run left
        if (!fired)
            break;
        std::vector<std::string> what = broken_invariants(op, expected, snapshot(root), rc);
        for (std::string &change : temp_changes(&in_temp))
            what.push_back(std::move(change));
        if (what.empty())
            continue;
        what.insert(what.begin(), "returns " + rc_text(rc));
        const auto first = log.begin() + k;
        const auto last = log.end() - first > static_cast<long>(kCallsShown) ? first + kCallsShown : log.end();
        broken.push_back({k, call, what, std::vector<std::string>(first, last)});
    }
    ASSERT_LE(k, kMaxFailurePoints) << "still failing calls after " << kMaxFailurePoints << " runs";
    std::printf("[ inject ] %s: %ld failure points, %zu break an invariant\n", op.label, k - 1,
                broken.size());

    for (std::size_t i = 0; i < broken.size() && i < kRunsShown; ++i)
        ADD_FAILURE() << op.label << ": " << describe(broken[i], root);
    if (broken.size() > kRunsShown) {
        std::map<std::string, int> by_function;
        for (std::size_t i = kRunsShown; i < broken.size(); ++i)
            ++by_function[broken[i].call.substr(0, broken[i].call.find('('))];
        std::string more;
        for (const auto &f : by_function)
            more += " " + f.first + " x" + std::to_string(f.second);
        ADD_FAILURE() << op.label << ": " << broken.size() - kRunsShown
                      << " more failing calls break an invariant:" << more;
    }
}

// Windows refuses the first rename over a read-only target; the forced replace then clears
// the attribute, renames with no handle open on the target (Windows refuses to replace an
// open file), and gives the attribute back to the old file when a second hard link still
// names it. Wine renames over a read-only file at once, so the refusal is injected.
class ForcedReplace : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tmp_.ok()); }
    void TearDown() override { ::SetFileAttributesA(link_.c_str(), FILE_ATTRIBUTE_NORMAL); }

    bool build(bool linked)
    {
        for (const std::string &p : {dst_, link_}) {
            ::SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL);
            ::DeleteFileA(p.c_str());
        }
        tmp_.file("src.txt", "new");
        tmp_.file("dst.txt", "old");
        return (!linked || ::CreateHardLinkA(link_.c_str(), dst_.c_str(), nullptr))
            && ::SetFileAttributesA(dst_.c_str(), FILE_ATTRIBUTE_READONLY);
    }

    // Copies src over the read-only dst with the first rename refused.
    void copy_with_first_rename_refused(bool linked)
    {
        ASSERT_TRUE(build(linked));
        long rename_at = 0;
        {
            lwinject::Fault count(0);
            ASSERT_EQ(os_copy_file(src_.c_str(), dst_.c_str(), 1), OS_RC_SUCCESS);
            for (std::size_t i = 0; i < count.log().size() && rename_at == 0; ++i)
                if (count.log()[i].rfind("MoveFileExA", 0) == 0)
                    rename_at = static_cast<long>(i) + 1;
        }
        ASSERT_NE(rename_at, 0) << "the copy renamed nothing";
        ASSERT_TRUE(build(linked));
        lwinject::Fault fault(rename_at);
        EXPECT_EQ(os_copy_file(src_.c_str(), dst_.c_str(), 1), OS_RC_SUCCESS);
        EXPECT_EQ(fault.failed_call().rfind("MoveFileExA", 0), 0u) << fault.failed_call();
    }

    lwtest::TempDir tmp_{"lwinj-ro"};
    const std::string src_ = tmp_ / "src.txt", dst_ = tmp_ / "dst.txt", link_ = tmp_ / "link.txt";
};

TEST_F(ForcedReplace, ReadOnlyTargetIsReplaced)
{
    copy_with_first_rename_refused(false);
    EXPECT_EQ(lwtest::TempDir::read(dst_), "new");
}

TEST_F(ForcedReplace, ReadOnlyLinkedTargetKeepsItsAttribute)
{
    {
        // The old file is found again by its id, which Wine does not open: there the
        // restoring shows on Windows only.
        ASSERT_TRUE(build(true));
        osl::FileHandle f{::CreateFileA(dst_.c_str(), FILE_READ_ATTRIBUTES, 7, nullptr, OPEN_EXISTING, 0, nullptr)};
        BY_HANDLE_FILE_INFORMATION info{};
        ASSERT_TRUE(f && ::GetFileInformationByHandle(f.get(), &info));
        FILE_ID_DESCRIPTOR id{};
        id.dwSize = sizeof id;
        id.Type = FileIdType;
        id.FileId.QuadPart = (static_cast<LONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        osl::FileHandle by_id{::OpenFileById(f.get(), &id, FILE_READ_ATTRIBUTES, 7, nullptr, 0)};
        if (info.nNumberOfLinks < 2 || !by_id)
            GTEST_SKIP() << "the system counts no second link or opens no file by its id (Wine)";
    }
    copy_with_first_rename_refused(true);
    EXPECT_EQ(lwtest::TempDir::read(dst_), "new");
    EXPECT_EQ(lwtest::TempDir::read(link_), "old");
    EXPECT_NE(::GetFileAttributesA(link_.c_str()) & FILE_ATTRIBUTE_READONLY, 0u)
        << "the old file lost its read-only attribute";
}

INSTANTIATE_TEST_SUITE_P(Ops, Inject, testing::ValuesIn(kOps),
                         [](const testing::TestParamInfo<Op> &info) { return std::string(info.param.name); });

} // namespace
