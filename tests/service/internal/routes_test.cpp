// The ANSI and the wide route: the same service, record and log where ANSI suffices; the
// passwords and account names each route hands on; the stored forms of texts beyond the
// ANSI code page. The service-manager calls are watched through svc::scm(), the clock that
// seeds the scrambling is fixed through svc::seed_clock().
#include "service/install.h"
#include "service/launch_service.h"
#include "service/scm.h"
#include "service/scramble.h"
#include "service/text.h"

#include "lwservice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Every product, service and record name in this file starts with this prefix, and lwtest::sweep
// is given it before the suite runs.
const std::string kPrefix = "LwRte";

// Representable in the test's ANSI code page but not ASCII, so the bytes of both routes
// are really converted; and a text that is not representable.
std::wstring representable() { return ::GetACP() == 932 ? L"\u88FD\u54C1" : L"Caf\u00E9"; }
// When the first branch is taken, the text that branch treats as representable is replaced by a
// different text, so in either branch this one differs from representable().
std::wstring beyond_ansi() { return ::GetACP() == 932 ? L"\uD55C\uAD6D\uC5B4" : L"\u88FD\u54C1"; }

// Uses the exact conversion. A text the code page cannot hold records a test failure, and the test
// then goes on with whatever out holds, so callers pass only texts the code page holds.
std::string ansi(const std::wstring &w)
{
    std::string out;
    EXPECT_TRUE(svc::to_ansi_exact(w, out));
    return out;
}

// Keeps only what follows the first backslash. With no backslash, npos plus one wraps to zero and
// the whole name is kept. An empty result means the lookup failed, and every caller asserts on it.
std::wstring current_user()
{
    wchar_t name[600];
    if (GetCurrentUserAndDomainW(name, 600) != 0)
        return {};
    const std::wstring account = name;
    return account.substr(account.find(L'\\') + 1);
}

// What the installer asked the service manager to create.
struct Created {
    std::wstring name, display, command, account, password;
    DWORD type, start;
    // Compares every field, so two vectors of requests are equal only if both routes asked for the
    // same services with the same values in the same order.
    bool operator==(const Created &o) const
    {
        return name == o.name && display == o.display && command == o.command
            && account == o.account && password == o.password && type == o.type && start == o.start;
    }
};
// watch_create appends one entry per create request. SetUp, finish and each case clear it before
// counting.
std::vector<Created> g_created;
// When set, a request is still recorded but fails with access denied. The tests then see exactly
// one request, for the validate service, and nothing is installed.
bool g_refuse_create = false;

// Replaces create_service in svc::scm(). The request is recorded before the refusal check, so
// refused calls are visible too. Otherwise every argument goes unchanged to CreateServiceW.
SC_HANDLE WINAPI watch_create(SC_HANDLE manager, const wchar_t *name, const wchar_t *display,
                              DWORD access, DWORD type, DWORD start, DWORD error_control,
                              const wchar_t *command, const wchar_t *group, DWORD *tag,
                              const wchar_t *dependencies, const wchar_t *account,
                              const wchar_t *password)
{
    g_created.push_back({name, display, command, account ? account : L"<system>",
                         password ? password : L"<none>", type, start});
    if (g_refuse_create) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return ::CreateServiceW(manager, name, display, access, type, start, error_control, command,
                            group, tag, dependencies, account, password);
}

// A constant seed for the scrambler, so repeated scrambles and the records both routes write can
// be compared byte for byte.
uint32_t fixed_clock() { return 0x5EED1234; }

// Returns the registry type as the first byte, followed by the data, or empty when the value is
// missing, so a type difference alone also makes two results unequal. The first query only learns
// the size. The buffer is one byte longer for the type, and the resize trims it to the size the
// second read reports.
std::vector<BYTE> raw_value(const std::wstring &service, const wchar_t *name)
{
    const std::wstring key = L"SOFTWARE\\" + service;
    DWORD type = 0;
    DWORD size = 0;
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), name, RRF_RT_ANY, &type, nullptr, &size)
        != ERROR_SUCCESS)
        return {};
    std::vector<BYTE> bytes(size + 1);
    bytes[0] = static_cast<BYTE>(type);
    ::RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), name, RRF_RT_ANY, &type, bytes.data() + 1, &size);
    bytes.resize(size + 1);
    return bytes;
}

// One tree, one product, the manager watched and the clock fixed; both routes install and
// remove in turn.
class Routes : public testing::Test {
protected:
    static void SetUpTestSuite() { lwtest::sweep(kPrefix); }

    // The manager table and the clock are saved before anything is replaced, so TearDown can
    // restore them however much a test changed.
    void SetUp() override
    {
        saved_ = svc::scm();
        saved_clock_ = svc::seed_clock();
        svc::scm().create_service = watch_create;
        svc::seed_clock() = fixed_clock;
        g_created.clear();
        g_refuse_create = false;
        tag_ = lwtest::unique_product(kPrefix.c_str());
        tree_ = std::make_unique<lwtest::InstallTree>(tag_, representable());
        // The product name ends in the representable non-ASCII text, so service names, display
        // names and log lines all go through a real code-page conversion.
        product_ = svc::from_ansi(tag_.c_str()) + representable();
        service_ = product_ + L"Agent";
        tree_->configure("ProductName=" + ansi(product_) + "\r\n");     // in the ANSI code page
        // log() reads the install log from this same tmp folder.
        temp_ = std::make_unique<lwtest::EnvOverride>("TEMP", tree_->tmp.path().c_str());
    }

    void TearDown() override
    {
        svc::scm() = saved_;
        svc::seed_clock() = saved_clock_;
        const std::string service = svc::to_ansi_lossy(service_);
        lwtest::delete_service(service);
        lwtest::delete_service("Validate" + service);
        lwtest::delete_record(service);
        temp_.reset();
        tree_.reset();
    }

    std::string log() const
    {
        return lwtest::read_file(std::filesystem::path(tree_->tmp.path()) / "launchwickservice_install.log");
    }

    svc::ScmCalls saved_;
    svc::SeedClock saved_clock_;
    std::string tag_;
    std::wstring product_;
    std::wstring service_;
    std::unique_ptr<lwtest::InstallTree> tree_;
    std::unique_ptr<lwtest::EnvOverride> temp_;
};

// One route's results, taken before removal deletes the service and the record, so the two routes
// can be compared afterwards.
struct Outcome {
    int rc;
    std::wstring qualified;
    std::vector<Created> created;
    std::vector<BYTE> type1, type2;
    std::string log;
};

TEST_F(Routes, WhereAnsiSufficesBothRoutesLeaveTheSameBytes)
{
    const std::wstring user = current_user();
    ASSERT_FALSE(user.empty());
    const std::wstring plain = L"pw-" + representable();
    const std::string service = ansi(service_);

    char scrambled[128];
    ASSERT_EQ(EncryptString(ansi(plain).c_str(), scrambled, sizeof scrambled), 0);
    wchar_t wide_scrambled[128];
    ASSERT_EQ(EncryptStringW(plain.c_str(), wide_scrambled, 128), 0);
    // Under the fixed clock both scramblers must give the same text for representable input.
    // Otherwise comparing the routes' stored bytes would prove nothing.
    EXPECT_EQ(svc::from_ansi(scrambled), wide_scrambled);

    // Snapshots everything first, because removal deletes the record. Then it clears g_created so
    // the next route starts counting from empty, and it waits until both services are gone so the
    // second install cannot collide with the first.
    auto finish = [&](int rc, std::wstring qualified) {
        Outcome o{rc, std::move(qualified), g_created, raw_value(service_, L"type1"),
                  raw_value(service_, L"type2"), log()};
        g_created.clear();
        EXPECT_EQ(RemoveLaunchServiceEx(ansi(tree_->wbin()).c_str()), 0);
        EXPECT_TRUE(lwtest::wait_until_gone("Validate" + service));
        EXPECT_TRUE(lwtest::wait_until_gone(service));
        return o;
    };

    char out[512] = "";
    const Outcome a = finish(InstallLaunchServiceEx(ansi(tree_->wbin()).c_str(), ansi(user).c_str(),
                                                    scrambled, out, 0, 1),
                             svc::from_ansi(out));
    wchar_t wout[512] = L"";
    const Outcome w = finish(InstallLaunchServiceExW(tree_->wbin().c_str(), user.c_str(),
                                                     wide_scrambled, wout, 0, 1),
                             wout);

    ASSERT_EQ(a.rc, 0) << a.log;
    ASSERT_EQ(w.rc, 0) << w.log;
    EXPECT_EQ(a.qualified, w.qualified);
    // Each install makes two requests. Index 0 is the validate service, which receives the plain
    // password, and index 1 is the agent service with its command line and display name.
    ASSERT_EQ(a.created.size(), 2u);
    EXPECT_TRUE(a.created == w.created);
    EXPECT_EQ(a.created[0].password, plain);
    EXPECT_EQ(a.created[1].command, L"\"" + tree_->wbin() + L"\\oagentservice.exe\" -service");
    EXPECT_EQ(a.created[1].display, product_ + L" Agent Service");
    EXPECT_FALSE(a.type1.empty());
    EXPECT_EQ(a.type1, w.type1);
    EXPECT_EQ(a.type2, w.type2);
    EXPECT_EQ(a.log, w.log);
    // A successful install logs only the header and two messages. Nothing about the validate
    // service appears.
    EXPECT_EQ(a.log, "\t\tInstallation launch_service log\r\n\r\n\r\n"
                     "LOG MESSAGE: Service installed\r\nLOG MESSAGE: Service started\r\n");
}

// Failing calls write the same lines on both routes, quoting the folder and the user name
// in the ANSI code page.
TEST_F(Routes, WhereAnsiSufficesFailuresLogTheSameBytes)
{
    const std::wstring unknown_user = L"lw-no-such-" + representable();
    // A product name of 234 characters is long enough for the installer to refuse to form the
    // service names.
    const std::string long_product = "ProductName=" + std::string(234, 'p') + "\r\n";
    struct Case {
        const char *name;
        std::string config;
        const wchar_t *user;
        std::string line;
    };
    const Case kCases[] = {
        {"ProductTooLong", long_product, nullptr,
         "ERROR: Service names cannot be formed: the product name in " + ansi(tree_->wbin())
             + "\\..\\dat\\orv_agent.cfg or the path is too long\r\n"},
        {"UnknownUser", "ProductName=" + ansi(product_) + "\r\n", unknown_user.c_str(),
         "ERROR: SetUserRight() - failed for user name " + ansi(unknown_user) + "\r\n"},
    };
    const std::string header = "\t\tInstallation launch_service log\r\n\r\n\r\n";
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        tree_->configure(c.config);
        char out[512];
        // The string is kept in a named variable so its c_str stays valid through the call. A null
        // case user is passed as null on both routes.
        const std::string user = c.user != nullptr ? ansi(c.user) : std::string();
        EXPECT_EQ(InstallLaunchServiceEx(ansi(tree_->wbin()).c_str(), c.user != nullptr ? user.c_str() : nullptr,
                                         nullptr, out, 0, 0), -1);
        const std::string ansi_log = log();
        wchar_t wout[512];
        // After the second call the log equals the first route's log, which also shows that each
        // install starts a fresh log instead of appending to it.
        EXPECT_EQ(InstallLaunchServiceExW(tree_->wbin().c_str(), c.user, nullptr, wout, 0, 0), -1);
        EXPECT_EQ(log(), ansi_log);
        EXPECT_EQ(ansi_log, header + c.line);
    }
    // Neither failure gets as far as requesting a service.
    EXPECT_TRUE(g_created.empty());
}

// The validate service gets the password the caller scrambled, whichever scrambler and
// route; the stand-in refuses the service, so nothing is installed.
TEST_F(Routes, PasswordsReachTheManagerAsTyped)
{
    const std::wstring user = current_user();
    ASSERT_FALSE(user.empty());
    g_refuse_create = true;
    auto scrambled_w = [](const std::wstring &plain) {
        wchar_t out[256];
        EXPECT_EQ(EncryptStringW(plain.c_str(), out, 256), 0);
        return std::wstring(out);
    };
    auto scrambled_a = [](const std::string &plain) {
        char out[256];
        EXPECT_EQ(EncryptString(plain.c_str(), out, sizeof out), 0);
        return svc::from_ansi(out);
    };
    const std::wstring beyond = L"pw-" + beyond_ansi();
    // The mark is tested both scrambled and plain, to show that a password that merely begins with
    // it reaches the manager unchanged.
    const std::wstring marked = L"*UTF-8*" + representable();
    struct Case {
        const char *name;
        std::wstring password;      // as the wide installer gets it
        std::wstring plain;         // what the manager must get
    };
    const Case kCases[] = {
        {"WideScrambledBeyondTheCodePage", scrambled_w(beyond), beyond},
        {"WideScrambledRepresentable", scrambled_w(L"x" + representable()), L"x" + representable()},
        {"AnsiScrambled", scrambled_a(ansi(L"y" + representable())), L"y" + representable()},
        {"PlainBeyondTheCodePage", beyond, beyond},
        {"WideScrambledStartingWithTheMark", scrambled_w(marked), marked},
        {"PlainStartingWithTheMark", L"*UTF-8*abc", L"*UTF-8*abc"},
        {"Empty", scrambled_w(L""), L""},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        g_created.clear();
        wchar_t out[512];
        EXPECT_EQ(InstallLaunchServiceExW(tree_->wbin().c_str(), user.c_str(), c.password.c_str(),
                                          out, 0, 0), -1);
        ASSERT_EQ(g_created.size(), 1u);
        EXPECT_EQ(g_created[0].password, c.plain);
        // A refused install leaves no account record behind.
        EXPECT_FALSE(lwtest::record_exists(svc::to_ansi_lossy(service_)));
    }

    // The ANSI route reads no mark: its bytes are ANSI text, as they always were.
    g_created.clear();
    char out[512];
    EXPECT_EQ(InstallLaunchServiceEx(ansi(tree_->wbin()).c_str(), ansi(user).c_str(),
                                     "*UTF-8*abc", out, 0, 0), -1);
    ASSERT_EQ(g_created.size(), 1u);
    EXPECT_EQ(g_created[0].password, L"*UTF-8*abc");
}

// An account name the code page holds keeps the record's ANSI form; any other is marked,
// and both read back.
TEST_F(Routes, AccountRecordForms)
{
    struct Case {
        const char *name;
        std::wstring account;
        bool marked;
    };
    // A domain outside the code page is marked just like a user part outside it, so the whole
    // account name is checked.
    const Case kCases[] = {
        {"Ascii", L"DOM\\someone", false},
        {"Representable", L"DOM\\" + representable(), false},
        {"Beyond", L"DOM\\" + beyond_ansi(), true},
        {"BeyondDomain", beyond_ansi() + L"\\someone", true},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(svc::WriteServiceAccount(nullptr, service_.c_str(), c.account.c_str()));
        const std::string type1 = lwtest::record_value(ansi(service_), "type1");
        int len = 0;
        // len gives the decrypted length, so the stored bytes are compared in full rather than
        // only up to a terminator.
        svc::PlainPassword bytes = svc::decrypt_password(type1.c_str(), &len);
        ASSERT_TRUE(bytes);
        const std::string stored(bytes.get(), static_cast<std::size_t>(len));
        std::string expected;
        if (c.marked) {
            ASSERT_TRUE(svc::to_utf8(c.account, expected));
            // A marked record holds "*UTF-8*" followed by the UTF-8 bytes of the whole account,
            // domain and backslash included.
            expected.insert(0, "*UTF-8*");
        } else {
            expected = ansi(c.account);
        }
        EXPECT_EQ(stored, expected);
        EXPECT_EQ(svc::ReadServiceAccount(service_.c_str()), c.account);
    }
    // An account name that was never written reads back as empty.
    EXPECT_EQ(svc::ReadServiceAccount((service_ + L"-none").c_str()), L"");
}

TEST(StoredText, ConversionsBothWays)
{
    std::string bytes;
    EXPECT_TRUE(svc::to_stored_bytes(L"abc", bytes));
    EXPECT_EQ(bytes, "abc");
    // A text that already starts with the mark gets a second mark. Reading with marks honoured
    // strips only one and returns the original, while reading without them strips none.
    EXPECT_TRUE(svc::to_stored_bytes(L"*UTF-8*abc", bytes));     // marked, so it reads back
    EXPECT_EQ(bytes, "*UTF-8**UTF-8*abc");
    EXPECT_EQ(svc::from_stored_bytes(bytes, true), L"*UTF-8*abc");
    EXPECT_EQ(svc::from_stored_bytes(bytes, false), L"*UTF-8**UTF-8*abc");
    EXPECT_TRUE(svc::to_stored_bytes(beyond_ansi(), bytes));
    EXPECT_EQ(svc::from_stored_bytes(bytes, true), beyond_ansi());
    // A mark before bytes that are not UTF-8 is ANSI text after all.
    EXPECT_EQ(svc::from_stored_bytes("*UTF-8*\xFF", true), svc::from_ansi("*UTF-8*\xFF"));
    // A lone high surrogate cannot be stored and is reported as unpaired, while a proper pair is
    // not.
    const std::wstring lone = std::wstring(L"a") + wchar_t(0xD834);
    EXPECT_FALSE(svc::to_stored_bytes(lone, bytes));
    EXPECT_TRUE(svc::has_unpaired_surrogate(lone));
    EXPECT_FALSE(svc::has_unpaired_surrogate(L"\U0001D11E"));
    // No best-fit look-alikes: "ā" is not "a".
    EXPECT_FALSE(svc::to_ansi_exact(L"\u0101", bytes));
}

} // namespace
