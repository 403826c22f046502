// The wide entry points on the system's service manager: installations the ANSI ones
// cannot make (a folder, a product and a password beyond the ANSI code page), bad wide
// input that changes nothing, and the small wide functions.
#include "service/launch_service.h"

#include "lwservice.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kPrefix = "LwWide";

// A name no code page of the test locales holds both ways: Japanese on a Western system,
// Hangul on a Japanese one.
std::wstring beyond_ansi()
{
    return ::GetACP() == 932 ? L"\uD55C\uAD6D\uC5B4" : L"\u88FD\u54C1";
}

std::wstring widen(const std::string &s)
{
    std::wstring w(s.size() + 1, L'\0');
    w.resize(static_cast<std::size_t>(
        ::MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, &w[0], static_cast<int>(w.size())) - 1));
    return w;
}

std::wstring from_utf8(const std::string &s)
{
    std::wstring w(s.size() + 1, L'\0');
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), &w[0],
                                        static_cast<int>(w.size()));
    w.resize(static_cast<std::size_t>(n));
    return w;
}

std::wstring current_account()
{
    wchar_t name[600];
    return GetCurrentUserAndDomainW(name, 600) == 0 ? std::wstring(name) : std::wstring();
}

osl::ServiceHandle open_service(const std::wstring &name, DWORD access)
{
    osl::ServiceHandle m{::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS)};
    return osl::ServiceHandle{::OpenServiceW(m.get(), name.c_str(), access)};
}

bool exists(const std::wstring &name) { return static_cast<bool>(open_service(name, SERVICE_QUERY_STATUS)); }

DWORD state(const std::wstring &name)
{
    osl::ServiceHandle s = open_service(name, SERVICE_QUERY_STATUS);
    SERVICE_STATUS st{};
    return s && ::QueryServiceStatus(s.get(), &st) ? st.dwCurrentState : 0;
}

// Polls: the manager reports a start or a deletion a moment later. No bound of its own
// (the test's timeout ends a hang), so a loaded machine cannot fail it.
template <typename Done>
void poll_until(Done done)
{
    while (!done())
        ::Sleep(100);
}

struct WideConfig {
    std::wstring command, display, account;
};

WideConfig config_of(const std::wstring &name)
{
    osl::ServiceHandle s = open_service(name, SERVICE_QUERY_CONFIG);
    DWORD needed = 0;
    ::QueryServiceConfigW(s.get(), nullptr, 0, &needed);
    std::vector<char> buf(needed + 2);
    auto *q = reinterpret_cast<QUERY_SERVICE_CONFIGW *>(buf.data());
    if (!s || needed == 0 || !::QueryServiceConfigW(s.get(), q, needed, &needed))
        return {};
    return {q->lpBinaryPathName, q->lpDisplayName,
            q->lpServiceStartName != nullptr ? q->lpServiceStartName : L""};
}

std::wstring record_key(const std::wstring &service) { return L"SOFTWARE\\" + service; }

bool record_exists(const std::wstring &service)
{
    osl::RegKey key;
    return ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, record_key(service).c_str(), 0, KEY_READ, key.put())
        == ERROR_SUCCESS;
}

std::wstring record_value(const std::wstring &service, const wchar_t *value)
{
    wchar_t buf[1024];
    DWORD size = sizeof buf;
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, record_key(service).c_str(), value, RRF_RT_REG_SZ,
                       nullptr, buf, &size) != ERROR_SUCCESS)
        return L"<none>";
    return buf;
}

// A tree in a folder beyond the ANSI code page, with a product name beyond it too, and a
// TEMP of its own; nothing it installed stays.
class WideInstall : public testing::Test {
protected:
    static void SetUpTestSuite() { lwtest::sweep(kPrefix); }

    void SetUp() override
    {
        tag_ = lwtest::unique_product(kPrefix.c_str());
        tree_ = std::make_unique<lwtest::InstallTree>(tag_, beyond_ansi() + L" " + widen(tag_));
        product_ = widen(tag_) + beyond_ansi();
        service_ = product_ + L"Agent";
        tree_->configure_wide(L"ProductName=" + product_ + L"\r\n");
        temp_ = std::make_unique<lwtest::EnvOverride>("TEMP", tree_->tmp.path().c_str());
    }

    void TearDown() override
    {
        for (const std::wstring &name : {service_, L"Validate" + service_}) {
            lwtest::delete_service(name);
            ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, record_key(name).c_str());
        }
        temp_.reset();
        tree_.reset();
    }

    std::wstring bin() const { return tree_->wbin(); }
    std::wstring root() const { return tree_->root.wstring(); }
    std::string log_bytes() const
    {
        return lwtest::read_file(std::filesystem::path(tree_->tmp.path()) / "launchwickservice_install.log");
    }
    // The log of an installation beyond the code page: UTF-8 after a byte order mark.
    std::wstring utf8_log() const
    {
        const std::string bytes = log_bytes();
        if (bytes.compare(0, 3, "\xEF\xBB\xBF") != 0)
            return L"<not UTF-8 with a byte order mark: " + widen(bytes) + L">";
        return from_utf8(bytes.substr(3));
    }

    std::string tag_;
    std::wstring product_;
    std::wstring service_;
    std::unique_ptr<lwtest::InstallTree> tree_;
    std::unique_ptr<lwtest::EnvOverride> temp_;
};

// The whole life of a service the ANSI functions cannot name: installed with an account and
// a password beyond the code page, running from its folder, found, and removed.
TEST_F(WideInstall, FolderProductAndPasswordBeyondTheCodePage)
{
    const std::wstring account = current_account();
    ASSERT_FALSE(account.empty());
    const std::wstring user = account.substr(account.find(L'\\') + 1);
    wchar_t scrambled[128];
    ASSERT_EQ(EncryptStringW((L"pw-" + beyond_ansi()).c_str(), scrambled, 128), 0);

    wchar_t out[512] = L"";
    ASSERT_EQ(InstallLaunchServiceExW(bin().c_str(), user.c_str(), scrambled, out, 0, 0), 0)
        << utf8_log();
    EXPECT_STREQ(out, account.c_str());

    const WideConfig c = config_of(service_);
    EXPECT_EQ(c.command, L"\"" + bin() + L"\\oagentservice.exe\" -service");
    EXPECT_EQ(c.display, product_ + L" Agent Service");
    poll_until([&] { return state(service_) != SERVICE_START_PENDING; });
    EXPECT_EQ(state(service_), static_cast<DWORD>(SERVICE_RUNNING));
    EXPECT_EQ(record_value(service_, L"type2"), scrambled);
    EXPECT_NE(record_value(service_, L"type1"), L"<none>");
    const std::wstring text = utf8_log();
    EXPECT_EQ(text, L"\t\tInstallation launch_service log\r\n\r\n\r\n"
                    L"LOG MESSAGE: Service installed\r\nLOG MESSAGE: Service started\r\n");

    EXPECT_EQ(IsServiceInstalledExW(root().c_str()), 1);
    EXPECT_EQ(RemoveLaunchServiceExW(bin().c_str()), 0);
    poll_until([&] { return !exists(service_); });
    EXPECT_FALSE(record_exists(service_));
    EXPECT_EQ(IsServiceInstalledExW(root().c_str()), 0);
}

// Bad input fails with its log line before anything changes: the service manager's list
// and an older record of the product stay as they were.
TEST_F(WideInstall, BadInputChangesNothing)
{
    struct Case {
        const char *name;
        const wchar_t *exe_dir;      // "<bin>": the tree's
        const wchar_t *user;
        const wchar_t *password;
        bool out;
        const wchar_t *config;       // null: the tree's product
        const wchar_t *line;         // the log's line after the header
    };
    const std::wstring lone_high = std::wstring(L"a") + wchar_t(0xD800) + L"b";
    const std::wstring lone_low = std::wstring(L"a") + wchar_t(0xDC00);
    const std::wstring long_product = L"ProductName=" + std::wstring(234, L'p') + L"\r\n";
    const std::wstring slash_product = L"ProductName=" + product_ + L"/x\r\n";
    const std::wstring backslash_product = L"ProductName=" + product_ + L"\\x\r\n";
    const std::wstring account = current_account();
    const std::wstring long_user(256, L'u');       // over the 255 characters of a name
    const std::wstring long_user_line = L"ERROR: SetUserRight() - failed for user name " + long_user;
    const std::wstring long_dir = bin() + L"\\" + std::wstring(1000, L'd');
    const std::wstring long_dir_line = L"ERROR: Service names cannot be formed: the product name in "
        + long_dir + L"\\..\\dat\\orv_agent.cfg or the path is too long";
    const Case kCases[] = {
        {"NullDirectory", nullptr, nullptr, nullptr, true, nullptr, L"ERROR: Path of executable does not exist"},
        {"EmptyDirectory", L"", nullptr, nullptr, true, nullptr, L"ERROR: Path of executable does not exist"},
        {"NullOut", L"<bin>", nullptr, nullptr, false, nullptr,
         L"ERROR: The out argument: user_name_with_domain is NULL"},
        {"LoneSurrogateInDirectory", lone_high.c_str(), nullptr, nullptr, true, nullptr,
         L"ERROR: The argument: exe_dir holds an unpaired surrogate (not UTF-16)"},
        {"LoneSurrogateInUser", L"<bin>", lone_low.c_str(), nullptr, true, nullptr,
         L"ERROR: The argument: user_name holds an unpaired surrogate (not UTF-16)"},
        {"LoneSurrogateInPassword", L"<bin>", account.c_str(), lone_high.c_str(), true, nullptr,
         L"ERROR: The argument: password holds an unpaired surrogate (not UTF-16)"},
        {"ProductTooLong", L"<bin>", account.c_str(), nullptr, true, long_product.c_str(),
         L"ERROR: Service names cannot be formed: the product name in <bin>\\..\\dat\\orv_agent.cfg "
         L"or the path is too long"},
        {"UserNameTooLong", L"<bin>", long_user.c_str(), nullptr, true, nullptr, long_user_line.c_str()},
        {"DirectoryTooLong", long_dir.c_str(), nullptr, nullptr, true, nullptr, long_dir_line.c_str()},
        {"SlashInProduct", L"<bin>", nullptr, nullptr, true, slash_product.c_str(),
         L"ERROR: Service names cannot be formed: the product name in <bin>\\..\\dat\\orv_agent.cfg "
         L"or the path is too long"},
        {"BackslashInProduct", L"<bin>", account.c_str(), nullptr, true, backslash_product.c_str(),
         L"ERROR: Service names cannot be formed: the product name in <bin>\\..\\dat\\orv_agent.cfg "
         L"or the path is too long"},
    };
    // An older installation's record, which a failed one must leave alone.
    osl::RegKey key;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, record_key(service_).c_str(), 0, nullptr, 0,
                                KEY_ALL_ACCESS, nullptr, key.put(), nullptr), ERROR_SUCCESS);
    const std::wstring old = L"0123456789abcdef";
    ASSERT_EQ(::RegSetValueExW(key.get(), L"type1", 0, REG_SZ, reinterpret_cast<const BYTE *>(old.c_str()),
                               static_cast<DWORD>((old.size() + 1) * sizeof(wchar_t))), ERROR_SUCCESS);

    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        tree_->configure_wide(c.config != nullptr ? c.config : L"ProductName=" + product_ + L"\r\n");
        const std::wstring dir = c.exe_dir != nullptr && std::wcscmp(c.exe_dir, L"<bin>") == 0 ? bin()
            : c.exe_dir != nullptr ? c.exe_dir : L"";
        wchar_t out[512] = L"untouched";
        EXPECT_EQ(InstallLaunchServiceExW(c.exe_dir != nullptr ? dir.c_str() : nullptr, c.user,
                                          c.password, c.out ? out : nullptr, 0, 0), -1);
        std::wstring line = c.line;
        const std::size_t at = line.find(L"<bin>");
        if (at != std::wstring::npos)
            line.replace(at, 5, bin());
        const std::string bytes = log_bytes();
        const bool utf8 = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
        const std::wstring text = utf8 ? from_utf8(bytes.substr(3)) : widen(bytes);
        EXPECT_EQ(text, L"\t\tInstallation launch_service log\r\n\r\n\r\n" + line + L"\r\n");
        // UTF-8 exactly when a text the log may quote is beyond the code page.
        EXPECT_EQ(utf8, c.exe_dir != nullptr && *c.exe_dir != L'\0');
        EXPECT_FALSE(exists(service_));
        EXPECT_FALSE(exists(L"Validate" + service_));
        EXPECT_EQ(record_value(service_, L"type1"), old);
        EXPECT_EQ(record_value(service_, L"type2"), L"<none>");
    }
    // No root names no installation; a folder that is not there removes nothing.
    EXPECT_EQ(IsServiceInstalledExW(nullptr), 0);
    EXPECT_EQ(RemoveLaunchServiceExW((root() + L"\\missing").c_str()), -1);
    EXPECT_EQ(record_value(service_, L"type1"), old);
}

TEST(WideFunctions, EncryptStringW)
{
    wchar_t out[64];
    ASSERT_EQ(EncryptStringW(L"abc", out, 64), 0);
    EXPECT_EQ(std::wcslen(out), 14u);                   // as EncryptString: the ANSI bytes
    ASSERT_EQ(EncryptStringW(L"", out, 64), 0);
    EXPECT_EQ(std::wstring(out).substr(8), L"e");
    ASSERT_EQ(EncryptStringW(nullptr, out, 64), 0);
    EXPECT_EQ(std::wcslen(out), 8u);
    // Beyond the code page: "*UTF-8*" and three bytes per character here.
    const std::wstring beyond = beyond_ansi();
    ASSERT_EQ(EncryptStringW(beyond.c_str(), out, 64), 0);
    EXPECT_EQ(std::wcslen(out), 8 + 2 * (7 + 3 * beyond.size()));
    EXPECT_EQ(std::wstring(out).find_first_not_of(L"0123456789abcdef"), std::wstring::npos);

    // Out of room, or an unpaired surrogate: -1 and out untouched.
    wchar_t small[14] = L"untouched";
    EXPECT_EQ(EncryptStringW(L"abc", small, 14), -1);
    EXPECT_STREQ(small, L"untouched");
    const std::wstring lone = std::wstring(L"x") + wchar_t(0xDBFF);
    EXPECT_EQ(EncryptStringW(lone.c_str(), out, 64), -1);
    EXPECT_EQ(EncryptStringW(L"abc", nullptr, 64), -1);
    EXPECT_EQ(EncryptStringW(L"abc", out, 0xFFFFFFFFu), -1);
    // The bound the header promises.
    const std::wstring worst(10, wchar_t(0x88FD));
    std::vector<wchar_t> fits(24 + 6 * worst.size());
    EXPECT_EQ(EncryptStringW(worst.c_str(), fits.data(), static_cast<unsigned>(fits.size())), 0);
}

TEST(WideFunctions, CurrentUserAndRights)
{
    wchar_t wide[600];
    ASSERT_EQ(GetCurrentUserAndDomainW(wide, 600), 0);
    char narrow[600];
    ASSERT_EQ(GetCurrentUserAndDomain(narrow, sizeof narrow), 0);
    EXPECT_EQ(std::wstring(wide), widen(narrow));
    // Exactly the name and its terminator fit; one character less fails with 122.
    const unsigned exact = static_cast<unsigned>(std::wcslen(wide) + 1);
    wchar_t out[600];
    EXPECT_EQ(GetCurrentUserAndDomainW(out, exact), 0);
    EXPECT_EQ(GetCurrentUserAndDomainW(out, exact - 1), -1);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_STREQ(out, L"");
    EXPECT_EQ(GetCurrentUserAndDomainW(nullptr, 600), -1);
    EXPECT_EQ(GetCurrentUserAndDomainW(out, 0), -1);

    const std::wstring user = std::wstring(wide).substr(std::wstring(wide).find(L'\\') + 1);
    EXPECT_EQ(SetUserRightW(user.c_str(), nullptr, L"SeServiceLogonRight"), 0);
    EXPECT_EQ(SetUserRightW(L"lw-no-such-user-8d1f", nullptr, L"SeServiceLogonRight"), -1);
    EXPECT_EQ(SetUserRightW(nullptr, nullptr, L"SeServiceLogonRight"), -1);
    EXPECT_EQ(SetUserRightW(user.c_str(), nullptr, nullptr), -1);
    const std::wstring lone = user + wchar_t(0xDC01);
    EXPECT_EQ(SetUserRightW(lone.c_str(), nullptr, L"SeServiceLogonRight"), -1);
}

} // namespace
