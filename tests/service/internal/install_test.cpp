// Installation and removal internals, and the outcomes Wine cannot produce (it accepts any
// service account password and stops the agent at once), shown by replacing the
// service-manager calls in svc::scm(); everything else runs on the real service manager.
#include "service/install.h"
#include "service/launch_service.h"
#include "service/remove.h"
#include "service/scm.h"
#include "service/scramble.h"
#include "service/text.h"

#include "lwservice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

const std::string kPrefix = "LwInt";

std::string current_account()
{
    char name[600];
    return GetCurrentUserAndDomain(name, sizeof name) == 0 ? std::string(name) : std::string();
}

TEST(GetLastErrorText, SystemTextWithCodeOrNothing)
{
    const std::wstring text = svc::GetLastErrorText(ERROR_SERVICE_EXISTS).text;
    const std::wstring tail = L" (0x431)";
    ASSERT_GT(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_EQ(text.find_first_of(L"\r\n"), std::wstring::npos) << text;

    EXPECT_STREQ(svc::GetLastErrorText(0x20001234).text, L"");   // no system text

    ::SetLastError(ERROR_SERVICE_LOGON_FAILED);
    const std::wstring last = svc::GetLastErrorText().text;
    EXPECT_NE(last.find(L" (0x42d)"), std::wstring::npos) << last;
}

// Texts with inserts are taken as they stand: there are no arguments to put in.
TEST(GetLastErrorText, TextWithInsertsIsNotExpanded)
{
    const std::wstring text = svc::GetLastErrorText(ERROR_WRONG_DISK).text;
    EXPECT_NE(text.find(L" (0x22)"), std::wstring::npos) << text;
}

class ServiceRecord : public testing::Test {
protected:
    static void SetUpTestSuite() { lwtest::sweep(kPrefix); }
    void TearDown() override { lwtest::delete_record(service_); }
    std::string service_ = lwtest::unique_product(kPrefix.c_str()) + "Agent";
    std::wstring wservice_ = svc::from_ansi(service_.c_str());
};

TEST_F(ServiceRecord, AccountScrambledAndPasswordAsGiven)
{
    ASSERT_TRUE(svc::WriteServiceAccount(L"0a1b2c3d4e", wservice_.c_str(), L"DOM\\someone"));
    const std::string type1 = lwtest::record_value(service_, "type1");
    svc::PlainPassword account = svc::decrypt_password(type1.c_str());
    ASSERT_TRUE(account);
    EXPECT_STREQ(account.get(), "DOM\\someone");
    EXPECT_EQ(lwtest::record_value(service_, "type2"), "0a1b2c3d4e");
}

TEST_F(ServiceRecord, NoPasswordNoType2AndNoAccountNoRecord)
{
    ASSERT_TRUE(svc::WriteServiceAccount(nullptr, wservice_.c_str(), L"DOM\\someone"));
    EXPECT_NE(lwtest::record_value(service_, "type1"), "<none>");
    EXPECT_EQ(lwtest::record_value(service_, "type2"), "<none>");
    lwtest::delete_record(service_);

    ASSERT_TRUE(svc::WriteServiceAccount(L"", wservice_.c_str(), L"DOM\\someone"));
    EXPECT_EQ(lwtest::record_value(service_, "type2"), "<none>");
    lwtest::delete_record(service_);

    ASSERT_TRUE(svc::WriteServiceAccount(L"pw", wservice_.c_str(), L""));
    ASSERT_TRUE(svc::WriteServiceAccount(L"pw", wservice_.c_str(), nullptr));
    EXPECT_FALSE(lwtest::record_exists(service_));
}

// The stand-ins' state.
int g_calls = 0;                // calls of the counted stand-in so far
DWORD g_pending_polls = 0;      // how many status queries still report stop-pending
DWORD g_slept_ms = 0;           // pauses the stop wait asked for

// A tree with its own product and TEMP; the service-manager table is restored after each
// test and whatever was installed is removed.
class ScmSeam : public testing::Test {
protected:
    static void SetUpTestSuite() { lwtest::sweep(kPrefix); }

    void SetUp() override
    {
        saved_ = svc::scm();
        product_ = lwtest::unique_product(kPrefix.c_str());
        service_ = product_ + "Agent";
        tree_ = std::make_unique<lwtest::InstallTree>(product_);
        tree_->configure("ProductName=" + product_ + "\r\n");
        temp_ = std::make_unique<lwtest::EnvOverride>("TEMP", tree_->root_dir().c_str());
        g_calls = 0;
    }

    void TearDown() override
    {
        svc::scm() = saved_;
        lwtest::delete_service(service_);
        lwtest::delete_service("Validate" + service_);
        lwtest::delete_record(service_);
        temp_.reset();
        tree_.reset();
    }

    std::string log() const { return lwtest::read_file(tree_->root / "launchwickservice_install.log"); }

    svc::ScmCalls saved_;
    std::string product_;
    std::string service_;
    std::unique_ptr<lwtest::InstallTree> tree_;
    std::unique_ptr<lwtest::EnvOverride> temp_;
};


// What a real system answers for an account whose password is wrong.
BOOL WINAPI logon_fails(SC_HANDLE, DWORD, const wchar_t **)
{
    ++g_calls;
    ::SetLastError(ERROR_SERVICE_LOGON_FAILED);
    return FALSE;
}

TEST_F(ScmSeam, WrongPasswordDeletesValidateServiceAndCreatesNothing)
{
    const std::string account = current_account();
    ASSERT_FALSE(account.empty());
    char scrambled[64];
    ASSERT_EQ(EncryptString("wrong", scrambled, sizeof scrambled), 0);
    svc::scm().start_service = logon_fails;

    char out[512] = "";
    EXPECT_EQ(InstallLaunchServiceEx(tree_->bin().c_str(), account.c_str(), scrambled, out, 0, 0), -1);
    EXPECT_EQ(g_calls, 1);
    EXPECT_FALSE(lwtest::service_exists("Validate" + service_));
    EXPECT_FALSE(lwtest::service_exists(service_));
    EXPECT_FALSE(lwtest::record_exists(service_));
    const std::string text = log();
    const std::string line = "ERROR: StartService() - failed(validate service), error is: ";
    EXPECT_EQ(text.find("\t\tInstallation launch_service log\r\n\r\n\r\n" + line), 0u) << text;
    EXPECT_NE(text.find(" (0x42d)\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("wrong"), std::string::npos);
}

SC_HANDLE WINAPI manager_denied(const wchar_t *, const wchar_t *, DWORD)
{
    ::SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
}

// Without the manager nothing is created; removal still deletes the record first.
TEST_F(ScmSeam, ManagerNotOpened)
{
    const std::string account = current_account();
    ASSERT_FALSE(account.empty());
    svc::scm().open_manager = manager_denied;

    char out[512] = "";
    EXPECT_EQ(InstallLaunchServiceEx(tree_->bin().c_str(), account.c_str(), nullptr, out, 0, 0), -1);
    EXPECT_EQ(std::string(out), account);
    const std::string text = log();
    EXPECT_EQ(text.find("\t\tInstallation launch_service log\r\n\r\n\r\n"
                        "ERROR: OpenSCManager() - failed, error is: "),
              0u) << text;
    EXPECT_EQ(text.substr(text.size() - 8), " (0x5)\r\n") << text;
    EXPECT_FALSE(lwtest::service_exists("Validate" + service_));

    ASSERT_TRUE(svc::WriteServiceAccount(nullptr, svc::from_ansi(service_.c_str()).c_str(),
                                         svc::from_ansi(account.c_str()).c_str()));
    EXPECT_EQ(RemoveLaunchServiceEx(tree_->bin().c_str()), -1);
    EXPECT_FALSE(lwtest::record_exists(service_));
}

BOOL WINAPI second_start_fails(SC_HANDLE service, DWORD argc, const wchar_t **argv)
{
    if (++g_calls == 1)
        return ::StartServiceW(service, argc, argv);
    ::SetLastError(ERROR_SERVICE_REQUEST_TIMEOUT);
    return FALSE;
}

// The launch service is deleted again, and so is the record written before the start: a
// failed installation leaves nothing of its own.
TEST_F(ScmSeam, FailedStartDeletesTheServiceAndTheRecord)
{
    const std::string account = current_account();
    ASSERT_FALSE(account.empty());
    svc::scm().start_service = second_start_fails;

    char out[512] = "";
    EXPECT_EQ(InstallLaunchServiceEx(tree_->bin().c_str(), account.c_str(), nullptr, out, 0, 0), -1);
    EXPECT_EQ(g_calls, 2);
    EXPECT_FALSE(lwtest::service_exists(service_));
    EXPECT_TRUE(lwtest::wait_until_gone("Validate" + service_));
    EXPECT_FALSE(lwtest::record_exists(service_));
    const std::string text = log();
    EXPECT_NE(text.find("LOG MESSAGE: Service installed\r\nERROR: StartService() - failed, error is: "),
              std::string::npos) << text;
    EXPECT_NE(text.find(" (0x41d)\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Service started"), std::string::npos) << text;
}

// An older record comes back as it was, values of any type and values it lacked alike.
TEST_F(ScmSeam, FailedStartPutsAnOlderRecordBack)
{
    const std::string account = current_account();
    ASSERT_FALSE(account.empty());
    const std::string key = lwtest::record_key(service_);
    osl::RegKey k;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                nullptr, k.put(), nullptr), ERROR_SUCCESS);
    const BYTE old[] = {1, 2, 3};
    ASSERT_EQ(::RegSetValueExA(k.get(), "type1", 0, REG_BINARY, old, sizeof old), ERROR_SUCCESS);
    svc::scm().start_service = second_start_fails;

    char out[512] = "";
    EXPECT_EQ(InstallLaunchServiceEx(tree_->bin().c_str(), account.c_str(), "pw", out, 0, 0), -1);
    EXPECT_EQ(g_calls, 2);
    DWORD type = 0;
    BYTE data[16] = {};
    DWORD size = sizeof data;
    ASSERT_EQ(::RegQueryValueExA(k.get(), "type1", nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(std::string(reinterpret_cast<char *>(data), size), std::string("\x01\x02\x03"));
    EXPECT_EQ(lwtest::record_value(service_, "type2"), "<none>");
    EXPECT_TRUE(lwtest::wait_until_gone("Validate" + service_));
}

BOOL WINAPI stop_accepted(SC_HANDLE, DWORD, SERVICE_STATUS *status)
{
    status->dwCurrentState = SERVICE_STOP_PENDING;
    return TRUE;
}

BOOL WINAPI stopping_for_a_while(SC_HANDLE, SERVICE_STATUS *status)
{
    *status = SERVICE_STATUS{};
    status->dwCurrentState = g_pending_polls-- > 0 ? SERVICE_STOP_PENDING : SERVICE_STOPPED;
    return TRUE;
}

BOOL WINAPI status_unavailable(SC_HANDLE, SERVICE_STATUS *)
{
    ::SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

void WINAPI no_sleep(DWORD ms)
{
    ++g_calls;
    g_slept_ms += ms;
}

// The stop wait polls once per second while the service reports stop-pending, ends when a
// query fails, and gives up after its bound; a service that is not running has its stop
// refused by the manager and is not waited for. The service is deleted in every case.
TEST_F(ScmSeam, StopWaitIsBounded)
{
    struct Case {
        const char *name;
        bool running;           // the stand-in accepts the stop; else the manager refuses it
        DWORD pending_polls;
        bool query_fails;
        int sleeps;
    };
    static const Case kCases[] = {
        {"StoppedAtFirstQuery", true, 0, false, 1},
        {"StoppingForTwoPolls", true, 2, false, 3},
        {"StuckInStopPending", true, 0xFFFFFFFF, false, svc::kStopWaitPolls},
        {"QueryFails", true, 0, true, 1},
        {"NotRunning", false, 0, false, 0},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        char out[512] = "";
        svc::scm() = saved_;
        ASSERT_EQ(InstallLaunchServiceEx(tree_->bin().c_str(), nullptr, nullptr, out, 0, 1), 0);
        if (c.running)
            svc::scm().control_service = stop_accepted;
        svc::scm().query_status = c.query_fails ? status_unavailable : stopping_for_a_while;
        svc::scm().sleep = no_sleep;
        g_pending_polls = c.pending_polls;
        g_calls = 0;
        g_slept_ms = 0;

        EXPECT_EQ(RemoveLaunchServiceEx(tree_->bin().c_str()), 0);
        EXPECT_EQ(g_calls, c.sleeps);
        EXPECT_EQ(g_slept_ms, c.sleeps * svc::kStopPollMs);
        EXPECT_FALSE(lwtest::service_exists(service_));
    }
}

// The stop event: the session's name first, then (without "NoPostfix") the global one.
class StopSignal : public testing::Test {
protected:
    void SetUp() override
    {
        product_ = lwtest::unique_product(kPrefix.c_str());
        tree_ = std::make_unique<lwtest::InstallTree>(product_);
    }
    void TearDown() override { tree_.reset(); }

    std::string product_;
    std::unique_ptr<lwtest::InstallTree> tree_;
};

TEST_F(StopSignal, FindsTheEventUnderItsDerivedNames)
{
    struct Case {
        const char *name;
        const char *config_suffix;  // after the product name
        bool no_postfix;
        const char *event_suffix;   // the event the agent made, after the product name
        bool global;
        int result;
    };
    static const Case kCases[] = {
        {"Global", "", false, "_agent_stop_event", true, 1},
        {"Session", "", false, "_agent_stop_event", false, 1},
        {"SpacesGlobal", " My Product", false, "_My_Product_agent_stop_event", true, 1},
        {"NoPostfixSession", " My Product", true, "_My_Product", false, 1},
        {"NoPostfixTriesNoGlobalName", " My Product", true, "_My_Product", true, 0},
        {"NoEvent", "", false, "_other", true, 0},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string product = lwtest::unique_product(kPrefix.c_str());
        tree_->configure("ProductName=" + product + c.config_suffix + "\r\nNoPostfix="
                         + (c.no_postfix ? "1" : "0") + "\r\n");
        const std::string event_name = (c.global ? "Global\\" : "") + product + c.event_suffix;
        osl::KernelHandle event{::CreateEventA(nullptr, TRUE, FALSE, event_name.c_str())};
        ASSERT_TRUE(event);
        EXPECT_EQ(svc::SignalAgentStop(tree_->wbin().c_str()), c.result);
        EXPECT_EQ(::WaitForSingleObject(event.get(), 0) == WAIT_OBJECT_0, c.result == 1);
    }
}

TEST_F(StopSignal, MissingDirectoryGivesZero)
{
    tree_->configure("ProductName=" + product_ + "\r\n");
    osl::KernelHandle event{
        ::CreateEventA(nullptr, TRUE, FALSE, ("Global\\" + product_ + "_agent_stop_event").c_str())};
    ASSERT_TRUE(event);
    EXPECT_EQ(svc::SignalAgentStop((tree_->root / "missing").wstring().c_str()), 0);
    EXPECT_NE(::WaitForSingleObject(event.get(), 0), static_cast<DWORD>(WAIT_OBJECT_0));
}

} // namespace
