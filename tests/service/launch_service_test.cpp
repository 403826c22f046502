// The launch service end to end on the system's service manager, with the real agent.
#include "service/launch_service.h"

#include "lwchild.h"
#include "lwservice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

const std::string kPrefix = "LwSvc";
const char kHeader[] = "\t\tInstallation launch_service log\r\n\r\n\r\n";
const char kInstalled[] = "LOG MESSAGE: Service installed\r\n";
const char kStarted[] = "LOG MESSAGE: Service started\r\n";

std::string current_account()
{
    char name[600];
    return GetCurrentUserAndDomain(name, sizeof name) == 0 ? std::string(name) : std::string();
}

bool event_is_set(HANDLE event) { return ::WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

// Each test gets its own tree, its own product name and its own TEMP (so its own log), and
// leaves no service or record behind, whatever failed.
class LaunchService : public testing::Test {
protected:
    static void SetUpTestSuite() { lwtest::sweep(kPrefix, {"VarnholtAgent", "ValidateVarnholtAgent"}); }

    void SetUp() override
    {
        product_ = lwtest::unique_product(kPrefix.c_str());
        tree_ = std::make_unique<lwtest::InstallTree>(product_);
        temp_ = std::make_unique<lwtest::EnvOverride>("TEMP", tree_->root_dir().c_str());
    }

    void TearDown() override
    {
        for (const std::string &name : cleanup_) {
            lwtest::delete_service(name);
            lwtest::delete_service("Validate" + name);
            lwtest::delete_record(name);
        }
        temp_.reset();
        tree_.reset();
    }

    // Writes the configuration and returns the service name it derives.
    std::string configure(const std::string &product, bool no_postfix = false)
    {
        tree_->configure("ProductName=" + product + "\r\nNoPostfix=" + (no_postfix ? "1" : "0") + "\r\n");
        return expect_service(no_postfix ? product : product + "Agent");
    }

    std::string expect_service(const std::string &name)
    {
        cleanup_.push_back(name);
        return name;
    }

    std::string log() const { return lwtest::read_file(tree_->root / "launchwickservice_install.log"); }
    bool log_exists() const { return std::filesystem::exists(tree_->root / "launchwickservice_install.log"); }
    int installed() const { return IsServiceInstalledEx(tree_->root_dir().c_str()); }

    std::string product_;
    std::unique_ptr<lwtest::InstallTree> tree_;
    std::unique_ptr<lwtest::EnvOverride> temp_;
    std::vector<std::string> cleanup_;
};

TEST_F(LaunchService, NoConfigurationInstallsVarnholtAgentAsSystemAndStartsIt)
{
    const std::string service = expect_service("VarnholtAgent");
    char out[512] = "untouched";
    ASSERT_EQ(InstallLaunchService(tree_->bin().c_str(), nullptr, nullptr, out, 7), 0);

    EXPECT_EQ(log(), std::string(kHeader) + kInstalled + kStarted);
    const lwtest::ServiceConfig c = lwtest::service_config(service);
    ASSERT_TRUE(c.found);
    EXPECT_EQ(c.type, static_cast<DWORD>(SERVICE_WIN32_OWN_PROCESS | SERVICE_INTERACTIVE_PROCESS));
    EXPECT_EQ(c.start_type, static_cast<DWORD>(SERVICE_AUTO_START));
    EXPECT_EQ(c.display, "Varnholt Agent Service");
    EXPECT_EQ(c.command, "\"" + tree_->bin() + "\\oagentservice.exe\" -service");
    EXPECT_EQ(c.account, "LocalSystem");
    EXPECT_TRUE(lwtest::wait_for_state(service, SERVICE_RUNNING));
    EXPECT_STREQ(out, "untouched");
    EXPECT_FALSE(lwtest::record_exists(service));
    EXPECT_EQ(installed(), 1);
    EXPECT_FALSE(lwtest::service_exists("ValidateVarnholtAgent"));
}

// The agent runs under the derived names: its stop event exists under the global name with
// spaces replaced, and removal stops it, deletes it and leaves nothing behind.
TEST_F(LaunchService, SpacesInProductNameAndRemovalOfRunningService)
{
    const std::string product = product_ + " My Product";
    const std::string service = configure(product);
    char out[512] = "";
    ASSERT_EQ(InstallLaunchServiceEx(tree_->bin().c_str(), "", nullptr, out, 0, 0), 0);
    EXPECT_EQ(lwtest::service_config(service).display, product + " Agent Service");
    ASSERT_TRUE(lwtest::wait_for_state(service, SERVICE_RUNNING));

    const std::string event_name = "Global\\" + product_ + "_My_Product_agent_stop_event";
    osl::KernelHandle event{::OpenEventA(SYNCHRONIZE, FALSE, event_name.c_str())};
    ASSERT_TRUE(event) << event_name;
    EXPECT_FALSE(event_is_set(event.get()));

    EXPECT_EQ(RemoveLaunchServiceEx(tree_->bin().c_str()), 0);
    EXPECT_TRUE(event_is_set(event.get()));
    EXPECT_TRUE(lwtest::wait_until_gone(service));
    EXPECT_EQ(installed(), 0);
}

TEST_F(LaunchService, NoPostfixUsesTheBareProductName)
{
    const std::string product = product_ + " Bare";
    const std::string service = configure(product, true);
    char out[512] = "";
    ASSERT_EQ(InstallLaunchServiceEx(tree_->bin().c_str(), nullptr, nullptr, out, 0, 0), 0);
    EXPECT_EQ(lwtest::service_config(service).display, product);
    ASSERT_TRUE(lwtest::wait_for_state(service, SERVICE_RUNNING));
    EXPECT_EQ(installed(), 1);

    // Removal tries the bare name only, so that is where the agent must have made it.
    const std::string event_name = product_ + "_Bare";
    osl::KernelHandle event{::OpenEventA(SYNCHRONIZE, FALSE, event_name.c_str())};
    ASSERT_TRUE(event) << event_name;
    EXPECT_FALSE(event_is_set(event.get()));

    EXPECT_EQ(RemoveLaunchServiceEx(tree_->bin().c_str()), 0);
    EXPECT_TRUE(event_is_set(event.get()));
    EXPECT_TRUE(lwtest::wait_until_gone(service));
}

// Demand start registers a stopped service (still "installed"); removing a stopped service
// has its stop request refused, so there is no wait (counted in the service_internal tests).
TEST_F(LaunchService, DemandStartAndRemovalOfStoppedService)
{
    const std::string service = configure(product_);
    char out[512] = "";
    ASSERT_EQ(InstallLaunchServiceEx(tree_->bin().c_str(), nullptr, nullptr, out, 0, 1), 0);
    EXPECT_EQ(log(), std::string(kHeader) + kInstalled + kStarted);
    EXPECT_EQ(lwtest::service_config(service).start_type, static_cast<DWORD>(SERVICE_DEMAND_START));
    EXPECT_EQ(lwtest::service_state(service), static_cast<DWORD>(SERVICE_STOPPED));
    EXPECT_EQ(installed(), 1);

    EXPECT_EQ(RemoveLaunchServiceEx(tree_->bin().c_str()), 0);
    EXPECT_FALSE(lwtest::service_exists(service));
}

TEST_F(LaunchService, SecondInstallationFailsWithTheSystemsText)
{
    const std::string service = configure(product_);
    char out[512] = "";
    ASSERT_EQ(InstallLaunchServiceEx(tree_->bin().c_str(), nullptr, nullptr, out, 0, 0), 0);
    ASSERT_TRUE(lwtest::wait_for_state(service, SERVICE_RUNNING));

    EXPECT_EQ(InstallLaunchServiceEx(tree_->bin().c_str(), nullptr, nullptr, out, 0, 1), -1);
    const std::string text = log();
    const std::string line = "ERROR: CreateService() - failed, error is: ";
    ASSERT_EQ(text.find(std::string(kHeader) + line), 0u) << text;
    const std::string tail = " (0x431)\r\n";   // ERROR_SERVICE_EXISTS
    ASSERT_GT(text.size(), std::strlen(kHeader) + line.size() + tail.size()) << text;
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
    // The first installation is untouched.
    EXPECT_EQ(lwtest::service_config(service).start_type, static_cast<DWORD>(SERVICE_AUTO_START));
    EXPECT_EQ(lwtest::service_state(service), static_cast<DWORD>(SERVICE_RUNNING));
}

TEST_F(LaunchService, WithoutTempOrTmpInstallsWithoutLog)
{
    const std::string service = configure(product_);
    lwtest::EnvOverride no_temp("TEMP", nullptr);
    lwtest::EnvOverride no_tmp("TMP", nullptr);
    char out[512] = "";
    EXPECT_EQ(InstallLaunchServiceEx(tree_->bin().c_str(), nullptr, nullptr, out, 0, 1), 0);
    EXPECT_TRUE(lwtest::service_exists(service));
    EXPECT_FALSE(log_exists());
}

TEST_F(LaunchService, TmpServesWhenTempIsNotSet)
{
    const std::string service = configure(product_);
    lwtest::EnvOverride no_temp("TEMP", nullptr);
    lwtest::EnvOverride tmp("TMP", tree_->root_dir().c_str());
    char out[512] = "";
    EXPECT_EQ(InstallLaunchServiceEx(tree_->bin().c_str(), nullptr, nullptr, out, 0, 1), 0);
    EXPECT_EQ(log(), std::string(kHeader) + kInstalled + kStarted);
}

TEST_F(LaunchService, EarlyFailuresWriteTheirLine)
{
    struct Case {
        const char *name;
        bool exe_dir;           // false: the case's exe_dir_text
        const char *exe_dir_text;
        const char *user;
        bool out;
        const char *line;
        const char *out_after;  // the out buffer afterwards
    };
    static const Case kCases[] = {
        {"NullDirectory", false, nullptr, "LwNoSuchUser", true,
         "ERROR: Path of executable does not exist\r\n", ""},
        {"EmptyDirectory", false, "", nullptr, true, "ERROR: Path of executable does not exist\r\n", ""},
        {"NullOut", true, nullptr, "", false,
         "ERROR: The out argument: user_name_with_domain is NULL\r\n", ""},
        // The name is handed back as given before the grant fails.
        {"UnknownUser", true, nullptr, "LwNoSuchUser", true,
         "ERROR: SetUserRight() - failed for user name LwNoSuchUser\r\n", "LwNoSuchUser"},
    };
    const std::string service = configure(product_);
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        char out[512] = "";
        const std::string bin = tree_->bin();
        EXPECT_EQ(InstallLaunchServiceEx(c.exe_dir ? bin.c_str() : c.exe_dir_text, c.user, nullptr,
                                         c.out ? out : nullptr, 0, 1),
                  -1);
        EXPECT_EQ(log(), std::string(kHeader) + c.line);
        EXPECT_STREQ(out, c.out_after);
        EXPECT_FALSE(lwtest::service_exists(service));
        EXPECT_FALSE(lwtest::service_exists("Validate" + service));
    }
    EXPECT_EQ(IsServiceInstalledEx(nullptr), 0);
}

// A product name whose validate display name would not fit 255 characters is refused
// before anything is created.
TEST_F(LaunchService, TooLongProductNameIsRefused)
{
    const std::string product = product_ + std::string(234 - product_.size(), 'x');
    const std::string service = configure(product);
    char out[512] = "";
    EXPECT_EQ(InstallLaunchServiceEx(tree_->bin().c_str(), nullptr, nullptr, out, 0, 1), -1);
    EXPECT_NE(log().find("ERROR: Service names cannot be formed"), std::string::npos) << log();
    EXPECT_FALSE(lwtest::service_exists(service));
    EXPECT_EQ(installed(), 0);
    EXPECT_EQ(RemoveLaunchServiceEx(tree_->bin().c_str()), -1);
}

// The current user proves itself through the validate service (Wine accepts any password,
// so a wrong one is shown through the internal seam); the record holds the qualified
// account scrambled and the password argument as given, and removal deletes it. No
// password, plain or scrambled, reaches the log.
TEST_F(LaunchService, CurrentUserAccountIsProvenAndRecorded)
{
    const std::string account = current_account();
    ASSERT_FALSE(account.empty());
    const std::string user = account.substr(account.find('\\') + 1);
    char scrambled[64];
    ASSERT_EQ(EncryptString("Pa55-w0rd", scrambled, sizeof scrambled), 0);

    struct Case {
        const char *name;
        const char *password;
        const char *type2;
    };
    const Case kCases[] = {
        {"NullPassword", nullptr, "<none>"},
        {"ScrambledPassword", scrambled, scrambled},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string service = configure(lwtest::unique_product(kPrefix.c_str()));
        char out[512] = "";
        ASSERT_EQ(InstallLaunchServiceEx(tree_->bin().c_str(), user.c_str(), c.password, out, 0, 0), 0)
            << log();
        EXPECT_EQ(std::string(out), account);
        EXPECT_EQ(log(), std::string(kHeader) + kInstalled + kStarted);
        EXPECT_TRUE(lwtest::wait_until_gone("Validate" + service));
        EXPECT_EQ(lwtest::service_config(service).account, "LocalSystem");
        EXPECT_TRUE(lwtest::wait_for_state(service, SERVICE_RUNNING));

        const std::string type1 = lwtest::record_value(service, "type1");
        EXPECT_EQ(type1.size(), 8 + 2 * account.size()) << type1;
        EXPECT_EQ(type1.find_first_not_of("0123456789abcdef"), std::string::npos) << type1;
        EXPECT_EQ(lwtest::record_value(service, "type2"), c.type2);
        EXPECT_EQ(log().find("Pa55"), std::string::npos);
        EXPECT_EQ(log().find(scrambled), std::string::npos);

        EXPECT_EQ(RemoveLaunchServiceEx(tree_->bin().c_str()), 0);
        EXPECT_FALSE(lwtest::record_exists(service));
        EXPECT_TRUE(lwtest::wait_until_gone(service));
    }
}

// Eight hexadecimal digits are the scrambled form of no password at all: nothing to hand
// the validate service, so nothing is created.
TEST_F(LaunchService, UndecryptablePasswordCreatesNothing)
{
    const std::string account = current_account();
    ASSERT_FALSE(account.empty());
    const std::string service = configure(product_);
    char out[512] = "";
    EXPECT_EQ(InstallLaunchServiceEx(tree_->bin().c_str(), account.c_str(), "0a1b2c3d", out, 0, 0), -1);
    EXPECT_EQ(log(), std::string(kHeader) + "ERROR: Cann't decrypt password.\r\n");
    EXPECT_EQ(std::string(out), account);
    EXPECT_FALSE(lwtest::service_exists("Validate" + service));
    EXPECT_FALSE(lwtest::service_exists(service));
    EXPECT_FALSE(lwtest::record_exists(service));
}

// A validate service left behind (say by a crashed installer) fails the account step with
// the system's text; the launch service is not created.
TEST_F(LaunchService, LeftoverValidateServiceFailsTheAccountStep)
{
    const std::string account = current_account();
    ASSERT_FALSE(account.empty());
    const std::string service = configure(product_);
    {
        osl::ServiceHandle manager = lwtest::open_manager();
        osl::ServiceHandle leftover{::CreateServiceA(
            manager.get(), ("Validate" + service).c_str(), nullptr, SERVICE_ALL_ACCESS,
            SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
            "\"C:\\nowhere.exe\"", nullptr, nullptr, nullptr, nullptr, nullptr)};
        ASSERT_TRUE(leftover);
    }
    char out[512] = "";
    EXPECT_EQ(InstallLaunchServiceEx(tree_->bin().c_str(), account.c_str(), nullptr, out, 0, 0), -1);
    const std::string text = log();
    EXPECT_EQ(text.find(std::string(kHeader) + "ERROR: CreateService() with user account- failed, error is: "),
              0u) << text;
    EXPECT_NE(text.find(" (0x431)\r\n"), std::string::npos) << text;
    EXPECT_FALSE(lwtest::service_exists(service));
    EXPECT_FALSE(lwtest::record_exists(service));
}

// Removal of a service that is not installed still deletes the record and signals the
// event (both come first) and reports -1; a directory that does not exist changes nothing.
TEST_F(LaunchService, RemovalWhenNotInstalled)
{
    const std::string service = configure(product_);
    osl::RegKey key;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, lwtest::record_key(service).c_str(), 0, nullptr,
                                0, KEY_ALL_ACCESS, nullptr, key.put(), nullptr),
              ERROR_SUCCESS);
    key.reset();
    const std::string event_name = "Global\\" + product_ + "_agent_stop_event";
    osl::KernelHandle event{::CreateEventA(nullptr, TRUE, FALSE, event_name.c_str())};
    ASSERT_TRUE(event);

    EXPECT_EQ(RemoveLaunchServiceEx((tree_->root / "missing").string().c_str()), -1);
    EXPECT_TRUE(lwtest::record_exists(service));
    EXPECT_FALSE(event_is_set(event.get()));

    EXPECT_EQ(RemoveLaunchServiceEx(tree_->bin().c_str()), -1);
    EXPECT_FALSE(lwtest::record_exists(service));
    EXPECT_TRUE(event_is_set(event.get()));
}

// Each call reads the configuration afresh: an edit shows in the very next query.
TEST_F(LaunchService, ConfigurationIsReadOnEveryCall)
{
    const std::string service = configure(product_);
    char out[512] = "";
    ASSERT_EQ(InstallLaunchServiceEx(tree_->bin().c_str(), nullptr, nullptr, out, 0, 1), 0);
    EXPECT_EQ(installed(), 1);
    tree_->configure("ProductName=" + product_ + "Other\r\n");
    EXPECT_EQ(installed(), 0);
    configure(product_);
    EXPECT_EQ(installed(), 1);
}

// A program in the installation's bin directory (lwctl, beside a copy of the library)
// queries and removes through the argument-less exports.
TEST_F(LaunchService, ProgramInBinActsOnItsOwnInstallation)
{
    const std::string service = configure(product_);
    for (const char *file : {"lwctl.exe", "launchwick.dll"})
        std::filesystem::copy_file(lwtest::program_dir() / file, tree_->root / "bin" / file);
    char out[512] = "";
    ASSERT_EQ(InstallLaunchServiceEx(tree_->bin().c_str(), nullptr, nullptr, out, 0, 0), 0);

    auto lwctl = [&](const char *args) {
        return lwtest::run("\"" + tree_->bin() + "\\lwctl.exe\" " + args).code;
    };
    EXPECT_EQ(lwctl("status"), 0u);
    EXPECT_EQ(lwctl("remove"), 0u);
    EXPECT_TRUE(lwtest::wait_until_gone(service));
    EXPECT_EQ(lwctl("status"), 1u);
}

// Callers that look the queries and every wide function up by their decorated names reach
// the same functions.
TEST(LaunchServiceExports, DecoratedNamesAreTheSameFunctions)
{
    HMODULE dll = ::GetModuleHandleA("launchwick.dll");
    ASSERT_NE(dll, nullptr);
    for (const char *names : {"IsServiceInstalled\0_IsServiceInstalled@0",
                              "IsServiceInstalledEx\0_IsServiceInstalledEx@4",
                              "IsServiceInstalledExW\0_IsServiceInstalledExW@4",
                              "InstallLaunchServiceExW\0_InstallLaunchServiceExW@24",
                              "RemoveLaunchServiceExW\0_RemoveLaunchServiceExW@4",
                              "SetUserRightW\0_SetUserRightW@12",
                              "GetCurrentUserAndDomainW\0_GetCurrentUserAndDomainW@8",
                              "EncryptStringW\0_EncryptStringW@12"}) {
        const char *decorated = names + std::strlen(names) + 1;
        SCOPED_TRACE(decorated);
        FARPROC plain = ::GetProcAddress(dll, names);
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(::GetProcAddress(dll, decorated), plain);
    }
}

} // namespace
