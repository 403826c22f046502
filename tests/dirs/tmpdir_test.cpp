// The temporary directory is searched once per process, so each case runs this program
// again as a child (the test TmpDirChild.Report) in the environment the case sets up, and
// reads back what the child found.
#include "os/core/os_layer.h"
#include "os/core/win32.h"

#include "lwchild.h"
#include "lwtemp.h"
#include "lwtest.h"
#include "treetest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using treetest::exists;

// Only the presence of this variable turns TmpDirChild.Report from a skipped test into the
// reporter, so a normal run of the suite does nothing in that test.
constexpr const char *kReportVar = "LW_TMPDIR_REPORT";      // the child writes its findings here
// Between its two searches the child points both TMP and TEMP at this value, so a second answer
// that differed from the first would show the search was repeated.
constexpr const char *kThenTmpVar = "LW_TMPDIR_THEN_TMP";   // TMP for the child's second search
// Only the variable's presence is checked; its value is never read.
constexpr const char *kPersistVar = "LW_TMPDIR_PERSIST";    // the child also makes .persist_dir

using lwtest::get_env;
using lwtest::set_env;

// With nullptr this names the running executable; the string is cut to the length the call
// returns.
std::string module_path(HMODULE m)
{
    char path[MAX_PATH];
    const DWORD n = ::GetModuleFileNameA(m, path, MAX_PATH);
    return std::string(path, n);
}

// What the child found.
struct Report {
    // Stays -1 when no report could be read, so any expected kind (0, 1 or 2) fails.
    int kind = -1;
    // In the child's line order: product home, first search, second search, persistent directory,
    // each "(null)" when the call returned null.
    std::string home, tmp1, tmp2, persist;
};

using lwtest::Env;

// Runs exe (this program by default) as the child reporter with env applied on top of ours.
Report run_child(const std::string &report_file, Env env, const std::string &exe = module_path(nullptr))
{
    // env is a copy, so the caller's list can be reused for the next step without collecting
    // report entries.
    env.emplace_back(kReportVar, report_file);
    // Captured, as the child's own test output would only clutter ours.
    const lwtest::Outcome out = lwtest::run("\"" + exe + "\" --gtest_filter=TmpDirChild.Report", {env, true});
    Report r;
    std::ifstream in(report_file);
    std::string kind;
    // The child always writes exactly five lines, so a short or missing file means it never
    // reached its write; its captured output then stands in for the report.
    if (!std::getline(in, kind) || !std::getline(in, r.home) || !std::getline(in, r.tmp1)
        || !std::getline(in, r.tmp2) || !std::getline(in, r.persist)) {
        ADD_FAILURE() << "the child wrote no report; exit code " << out.code << ", output:\n"
                      << out.out << out.err;
        return r;
    }
    r.kind = std::stoi(kind);
    // Closed before the delete, which would otherwise fail on the open file; the same report path
    // is written afresh by the next child.
    in.close();
    ::DeleteFileA(report_file.c_str());
    return r;
}

// Restores a registry value (or its absence) when the test ends, however it ends.
class SavedRegValue {
public:
    // Two queries: the first only learns the size, the second fills data_. If the key or value is
    // absent, had_ stays false and the destructor deletes whatever the test left.
    SavedRegValue(HKEY root, const char *key, const char *value) : root_(root), key_(key), value_(value)
    {
        HKEY k;
        if (::RegOpenKeyExA(root, key, 0, KEY_QUERY_VALUE, &k) != ERROR_SUCCESS)
            return;
        DWORD size = 0;
        if (::RegQueryValueExA(k, value, nullptr, &type_, nullptr, &size) == ERROR_SUCCESS) {
            data_.resize(size);
            had_ = ::RegQueryValueExA(k, value, nullptr, &type_, data_.data(), &size) == ERROR_SUCCESS;
        }
        ::RegCloseKey(k);
    }
    // Creates the key if the test's set made it, then writes back the saved bytes with their saved
    // type, or removes the value when there was none. Failures are not reported.
    ~SavedRegValue()
    {
        HKEY k;
        if (::RegCreateKeyExA(root_, key_, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr) != ERROR_SUCCESS)
            return;
        if (had_)
            ::RegSetValueExA(k, value_, 0, type_, data_.data(), static_cast<DWORD>(data_.size()));
        else
            ::RegDeleteValueA(k, value_);
        ::RegCloseKey(k);
    }
    // Sets the value as a string, or removes it for nullopt.
    void set(const std::optional<std::string> &s) const
    {
        HKEY k;
        // On failure ASSERT_EQ returns from this void method, leaving the value as it was.
        ASSERT_EQ(::RegCreateKeyExA(root_, key_, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr), ERROR_SUCCESS);
        // The size counts the terminating null along with the characters.
        if (s)
            ::RegSetValueExA(k, value_, 0, REG_SZ, reinterpret_cast<const BYTE *>(s->c_str()),
                             static_cast<DWORD>(s->size() + 1));
        else
            ::RegDeleteValueA(k, value_);
        ::RegCloseKey(k);
    }

private:
    HKEY root_;
    // Held as pointers, so the strings passed in must outlive this object; the tests pass
    // literals.
    const char *key_;
    const char *value_;
    bool had_ = false;
    DWORD type_ = 0;
    std::vector<BYTE> data_;
};

// The searches run in the order the parent's cases check them, and the second search only differs
// from the first in the TMP and TEMP it could see.
TEST(TmpDirChild, Report)
{
    const auto report = get_env(kReportVar);
    if (!report)
        GTEST_SKIP() << "runs as a child of the TmpDir tests";
    // "(unset)" survives when os_get_product writes nothing, which is what the cases expect when
    // no product home is taken.
    char home[OS_PATH_SIZE] = "(unset)";
    const int kind = os_get_product(home);
    char t1[OS_PATH_SIZE];
    char t2[OS_PATH_SIZE];
    char p[OS_PATH_SIZE];
    const char *r1 = os_get_tmp_dir(-1, 0, t1);
    if (const auto then = get_env(kThenTmpVar)) {
        set_env("TMP", then);
        set_env("TEMP", then);
    }
    const char *r2 = os_get_tmp_dir(-1, 0, t2);
    const char *rp = get_env(kPersistVar) ? os_create_persistent_dir(p) : "(not asked)";
    // Null results print as "(null)", so all five lines are always present for run_child.
    std::ofstream out(*report);
    out << kind << '\n' << home << '\n' << (r1 ? r1 : "(null)") << '\n' << (r2 ? r2 : "(null)") << '\n'
        << (rp ? rp : "(null)") << '\n';
}

class TmpDir : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.ok());
        // sys_ stands as the system temporary directory; its parent tmp_ is where the persistent
        // directory is expected beside it.
        sys_ = tmp_.dir("sys");
        report_ = tmp_ / "report.txt";
    }

    // The system's temporary path names sys_; no product variable is set.
    Env plain_env() const
    {
        // The cases compare results against sys_ without the trailing separator given here, so the
        // search must drop it.
        return {{"TMP", sys_ + "\\"}, {"TEMP", sys_ + "\\"}, {"QUENBY_HOME", std::nullopt},
                {"QUENBY_AGENT_HOME", std::nullopt}};
    }

    lwtest::TempDir tmp_;
    std::string sys_;
    std::string report_;
};

TEST_F(TmpDir, SystemTempPathIsCachedForTheProcess)
{
    Env env = plain_env();
    env.emplace_back(kThenTmpVar, tmp_.dir("later"));
    env.emplace_back(kPersistVar, "1");
    const Report r = run_child(report_, env);
    EXPECT_EQ(r.kind, 0);
    EXPECT_EQ(r.tmp1, sys_);
    EXPECT_EQ(r.tmp2, sys_) << "the first search holds for the life of the process";
    EXPECT_EQ(r.persist, tmp_ / ".persist_dir");
    EXPECT_TRUE(os_is_dir_exist((tmp_ / ".persist_dir").c_str()));
}

TEST_F(TmpDir, CandidatesInTurn)
{
    char windows[MAX_PATH];
    ASSERT_GT(::GetWindowsDirectoryA(windows, MAX_PATH), 0u);
    const std::string in_windows = std::string(windows) + "\\temp";
    ASSERT_TRUE(exists(in_windows));
    // TMP and TEMP both name the Windows directory's temp, which the search passes over, so each
    // step is decided by the registry values alone.
    const Env env = {{"TMP", in_windows}, {"TEMP", in_windows}, {"QUENBY_HOME", std::nullopt},
                     {"QUENBY_AGENT_HOME", std::nullopt}};

    // Restored when the test returns, after a failed assertion too, as destructors run then.
    const SavedRegValue temp(HKEY_CURRENT_USER, "Environment", "TEMP");
    const SavedRegValue tmp(HKEY_CURRENT_USER, "Environment", "TMP");
    const SavedRegValue runtime(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvandel\\Varnholt\\CurrentVersion",
                                "RuntimeEnvironment");
    const std::string u1 = tmp_.dir("u1");
    const std::string u2 = tmp_.dir("u2");
    const std::string missing = tmp_ / "missing";
    struct Step {
        const char *name;
        std::optional<std::string> temp, tmp, runtime;
        std::string expected;
    };
    // UserTemp: TEMP's u1 exists and wins over TMP, its separator dropped. UserTmp: TEMP names a
    // missing directory, so TMP's u2 follows. Runtime: the runtime value's directory gains Temp.
    // Nothing: every candidate fails and the search yields null.
    const Step steps[] = {
        {"UserTemp", u1 + "\\", u2, std::nullopt, u1},
        {"UserTmp", missing, u2, std::nullopt, u2},
        {"Runtime", missing, std::nullopt, tmp_ / "rt\\inst\\", tmp_ / "rt\\inst\\Temp"},
        {"Nothing", std::nullopt, missing, std::nullopt, "(null)"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        temp.set(s.temp);
        tmp.set(s.tmp);
        runtime.set(s.runtime);
        const Report r = run_child(report_, env);
        EXPECT_EQ(r.tmp1, s.expected) << "the Windows directory's temp is never taken";
        EXPECT_EQ(r.tmp2, s.expected);
    }
    // rt\inst\Temp was never made by the test, so its existence shows the child created it.
    EXPECT_TRUE(os_is_dir_exist((tmp_ / "rt\\inst\\Temp").c_str()));
}

TEST_F(TmpDir, TraceLogIsWrittenOnlyWhenPresent)
{
    // Remembered so the directory is removed afterwards only if this test made it.
    const bool made_dir = ::CreateDirectoryA("C:\\Temp", nullptr) != 0;
    const std::string log = "C:\\Temp\\Tmp_Dir_LOG.log";
    ASSERT_FALSE(exists(log)) << "someone else is tracing";
    // The log is written only when it already exists, so an empty one is made first.
    ASSERT_TRUE(lwtest::TempDir::write(log, ""));

    run_child(report_, plain_env());
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    // Example: with sys_ = <tmp>\sys the entry reads "Function is:GetTempPath", "Path
    // is:<tmp>\sys", then a blank line.
    const std::string entry = "Function is:GetTempPath\nPath is:" + sys_ + "\n\n";
    const std::string got = text.str();
    const size_t at = got.find(entry);
    EXPECT_NE(at, std::string::npos) << got;
    EXPECT_EQ(got.find("Function is:", at + 1), std::string::npos) << "one entry: " << got;
    // The first newline sits just before the entry, so everything ahead of it is a single time
    // line.
    EXPECT_EQ(got.find('\n'), at - 1) << "after one time line: " << got;
    EXPECT_EQ(at + entry.size(), got.size());

    ::DeleteFileA(log.c_str());
    run_child(report_, plain_env());
    // This run starts with the log deleted and must leave it absent.
    EXPECT_FALSE(exists(log)) << "the library never creates the log";
    if (made_dir)
        ::RemoveDirectoryA("C:\\Temp");
}

TEST(TmpDirArgs, NullAndOverLongInput)
{
    EXPECT_EQ(os_get_tmp_dir(-1, 0, nullptr), nullptr);
    EXPECT_EQ(os_create_persistent_dir(nullptr), nullptr);

    // The product home is read afresh on every call, so this needs no child.
    const auto saved_home = get_env("QUENBY_HOME");
    const auto saved_agent = get_env("QUENBY_AGENT_HOME");
    set_env("QUENBY_AGENT_HOME", std::nullopt);
    set_env("QUENBY_HOME", std::nullopt);
    EXPECT_EQ(os_get_product(nullptr), 0);
    // The 3000-character home is the over-long input: the result must be 0 and the buffer,
    // prefilled with x, untouched.
    set_env("QUENBY_HOME", std::string(3000, 'h'));
    char home[OS_PATH_SIZE + 16];
    std::memset(home, 'x', sizeof home);
    EXPECT_EQ(os_get_product(home), 0);
    EXPECT_EQ(home[0], 'x') << "nothing written";
    // The saved values may be nullopt, which restores the variables' absence.
    set_env("QUENBY_HOME", saved_home);
    set_env("QUENBY_AGENT_HOME", saved_agent);
}

class ProductHome : public TmpDir {
protected:
    void SetUp() override
    {
        // The base SetUp may stop on a failed assertion; this one then goes on with what was set.
        TmpDir::SetUp();
        home_ = tmp_.dir("home");
        tmp_.dir("home\\Temp");
        tmp_.dir("home\\bin");
        copy_ = home_ + "\\bin\\dirs_tests.exe";
        ASSERT_TRUE(::CopyFileA(module_path(nullptr).c_str(), copy_.c_str(), FALSE));
        // The library is copied beside the copied executable, which then loads it from its own
        // directory.
        ASSERT_TRUE(::CopyFileA(module_path(::GetModuleHandleA("launchwick.dll")).c_str(),
                                (home_ + "\\bin\\launchwick.dll").c_str(), FALSE));
    }

    // Only entries already in plain_env are overridden; a name outside it is ignored. Every result
    // also asks for the persistent directory.
    Env with(const char *name, const std::string &value, const char *name2 = nullptr,
             const std::string &value2 = "") const
    {
        Env env = plain_env();
        for (auto &e : env) {
            if (std::string(e.first) == name)
                e.second = value;
            if (name2 != nullptr && std::string(e.first) == name2)
                e.second = value2;
        }
        env.emplace_back(kPersistVar, "1");
        return env;
    }

    std::string home_;
    std::string copy_;
};

TEST_F(ProductHome, HomeHoldingTheModule)
{
    const std::string other = tmp_.dir("other");
    struct Case {
        const char *name;
        Env env;
        std::string exe;
        int kind;
        std::string home, tmp, persist;
    };
    const std::string persist = home_ + "\\.persist_dir";
    const std::string beside_sys = tmp_ / ".persist_dir";
    // A home counts only while the running module lies inside it: ModuleOutside gets kind 0. With
    // both variables set, QUENBY_HOME decides even though other holds no module. Quotes are
    // stripped; an empty value still gives kind 1 but falls back to sys_.
    const Case cases[] = {
        {"Home", with("QUENBY_HOME", home_), copy_, 1, home_, home_ + "\\Temp", persist},
        {"Quoted", with("QUENBY_HOME", "\"" + home_ + "\""), copy_, 1, home_, home_ + "\\Temp", persist},
        {"AgentHome", with("QUENBY_AGENT_HOME", home_), copy_, 2, home_, home_ + "\\Temp", persist},
        {"FirstSetDecides", with("QUENBY_HOME", other, "QUENBY_AGENT_HOME", home_), copy_, 0, "(unset)", sys_,
         beside_sys},
        {"ModuleOutside", with("QUENBY_HOME", home_), module_path(nullptr), 0, "(unset)", sys_, beside_sys},
        {"Empty", with("QUENBY_HOME", ""), copy_, 1, "", sys_, beside_sys},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Report r = run_child(report_, c.env, c.exe);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.home, c.home);
        EXPECT_EQ(r.tmp1, c.tmp);
        EXPECT_EQ(r.persist, c.persist);
        // Whichever place the persistent directory took, inside the home or beside sys_, it must
        // exist afterwards.
        EXPECT_TRUE(os_is_dir_exist(c.persist.c_str()));
    }
}

} // namespace
