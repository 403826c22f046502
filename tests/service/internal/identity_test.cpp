// The agent identity: names derived from the configuration file, its defaults and limits.
#include "service/identity.h"

#include "lwservice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>

namespace {

// One configuration and every name derive_identity is expected to give for it.
struct Case {
    const char *name;
    const char *config;             // body of section "Attributes"; null: no file
    bool ok;
    const wchar_t *service;
    const wchar_t *display;
    const wchar_t *stop_event;
    const wchar_t *executable;
};

// Expected rules: service name is product + "Agent", display name is product + " Agent Service",
// and the stop event is the product with spaces turned into underscores + "_agent_stop_event";
// NoPostfix drops all three suffixes.
const Case kCases[] = {
    {"NoFile", nullptr, true, L"VarnholtAgent", L"Varnholt Agent Service",
     L"Varnholt_agent_stop_event", L"oagentservice.exe"},
    {"EmptyValuesTakeDefaults", "ProductName=\r\nExecutableName=\r\nNoPostfix=\r\n", true,
     L"VarnholtAgent", L"Varnholt Agent Service", L"Varnholt_agent_stop_event", L"oagentservice.exe"},
    {"Spaces", "ProductName=My Product\r\n", true, L"My ProductAgent", L"My Product Agent Service",
     L"My_Product_agent_stop_event", L"oagentservice.exe"},
    {"NoPostfix", "ProductName=My Product\r\nNoPostfix=1\r\n", true, L"My Product", L"My Product",
     L"My_Product", L"oagentservice.exe"},
    {"NoPostfixTenCountsItsFirstDigit", "ProductName=P\r\nNoPostfix=10\r\n", true, L"P", L"P", L"P",
     L"oagentservice.exe"},
    {"NoPostfixMinusOneIsClear", "ProductName=P\r\nNoPostfix=-1\r\n", true, L"PAgent",
     L"P Agent Service", L"P_agent_stop_event", L"oagentservice.exe"},
    {"NoPostfixZero", "ProductName=P\r\nNoPostfix=0\r\n", true, L"PAgent", L"P Agent Service",
     L"P_agent_stop_event", L"oagentservice.exe"},
    {"OtherExecutable", "ExecutableName=agent two.exe\r\n", true, L"VarnholtAgent",
     L"Varnholt Agent Service", L"Varnholt_agent_stop_event", L"agent two.exe"},
};

class IdentityTree : public testing::Test {
protected:
    // A fresh install tree with its own product name for each test, so no configuration carries
    // over.
    void SetUp() override { tree_ = std::make_unique<lwtest::InstallTree>(lwtest::unique_product("LwIdn")); }
    void TearDown() override { tree_.reset(); }
    std::unique_ptr<lwtest::InstallTree> tree_;
};

// The tree fixture combined with one Case per instantiation.
class Identity : public IdentityTree, public testing::WithParamInterface<Case> {};

TEST_P(Identity, DerivesEveryName)
{
    const Case &c = GetParam();
    // Without configure the tree holds no configuration file, which must give the defaults.
    if (c.config != nullptr)
        tree_->configure(c.config);
    svc::AgentIdentity id;
    // With true, the service and validate command lines are built as well, and they are checked
    // below.
    ASSERT_EQ(svc::derive_identity(tree_->wbin().c_str(), true, id), c.ok);
    EXPECT_STREQ(id.service_name, c.service);
    EXPECT_STREQ(id.display_name, c.display);
    // Validate names add the prefix "Validate" to the service and display names.
    EXPECT_EQ(std::wstring(id.validate_name), std::wstring(L"Validate") + c.service);
    EXPECT_EQ(std::wstring(id.validate_display_name), std::wstring(L"Validate") + c.display);
    EXPECT_STREQ(id.stop_event, c.stop_event);
    EXPECT_EQ(std::wstring(id.global_stop_event), std::wstring(L"Global\\") + c.stop_event);
    EXPECT_EQ(std::wstring(id.registry_key), std::wstring(L"SOFTWARE\\") + c.service);
    EXPECT_STREQ(id.executable, c.executable);
    // Command lines quote the full executable path and add a switch after it.
    const std::wstring program = L"\"" + tree_->wbin() + L"\\" + c.executable + L"\"";
    EXPECT_EQ(std::wstring(id.service_command), program + L" -service");
    EXPECT_EQ(std::wstring(id.validate_command), program + L" -validate");
}

INSTANTIATE_TEST_SUITE_P(Configurations, Identity, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

// The longest derived name must fit 255 characters: the validate display name adds 22
// characters to the product name, or 8 with "NoPostfix".
TEST_F(IdentityTree, ProductNamesUpToTheNameBuffersOnly)
{
    struct Limit {
        std::size_t length;
        bool no_postfix;
        bool ok;
    };
    // The longest name is "Validate" (8) + product + " Agent Service" (14): 233 + 22 = 255 fits
    // and 234 does not; without suffixes 247 + 8 = 255.
    for (const Limit &l : {Limit{233, false, true}, Limit{234, false, false},
                           Limit{247, true, true}, Limit{248, true, false},
                           Limit{1023, false, false}}) {
        SCOPED_TRACE(testing::Message() << l.length << (l.no_postfix ? " no postfix" : ""));
        tree_->configure("ProductName=" + std::string(l.length, 'p') + "\r\nNoPostfix="
                         + (l.no_postfix ? "1" : "0") + "\r\n");
        svc::AgentIdentity id;
        // Preset so that a refused derivation is seen to clear the service name.
        id.service_name[0] = L'x';
        // false here, so only the name buffers limit the product name.
        ASSERT_EQ(svc::derive_identity(tree_->wbin().c_str(), false, id), l.ok);
        if (l.ok)
            EXPECT_EQ(std::wcslen(id.validate_display_name), 255u);
        else
            EXPECT_STREQ(id.service_name, L"");
    }
}

TEST_F(IdentityTree, DirectoryTooLongForTheCommandLineIsRefused)
{
    svc::AgentIdentity id;
    // "C:\\" plus 997 characters makes a 1000-character directory, short enough for the
    // configuration path but too long for the quoted command line.
    const std::wstring dir = L"C:\\" + std::wstring(997, L'd');   // the configuration path fits, the command line does not
    EXPECT_TRUE(svc::derive_identity(dir.c_str(), false, id));
    EXPECT_FALSE(svc::derive_identity(dir.c_str(), true, id));
    // A null directory is refused even without command lines.
    EXPECT_FALSE(svc::derive_identity(nullptr, false, id));
}

// Nothing is cached: every derivation sees the file as it is now.
TEST_F(IdentityTree, ReadsTheFileOnEveryCall)
{
    svc::AgentIdentity id;
    ASSERT_TRUE(svc::derive_identity(tree_->wbin().c_str(), false, id));
    EXPECT_STREQ(id.service_name, L"VarnholtAgent");
    tree_->configure("ProductName=First\r\n");
    ASSERT_TRUE(svc::derive_identity(tree_->wbin().c_str(), false, id));
    EXPECT_STREQ(id.service_name, L"FirstAgent");
    // With the file removed, the next call must return to the default product name.
    std::filesystem::remove(tree_->config());
    ASSERT_TRUE(svc::derive_identity(tree_->wbin().c_str(), false, id));
    EXPECT_STREQ(id.service_name, L"VarnholtAgent");
}

TEST(ReadAgentSetting, MissingFileKeyOrValueGiveTheDefault)
{
    lwtest::InstallTree tree(lwtest::unique_product("LwIdn"));
    const std::wstring file = tree.config().wstring();
    wchar_t out[16] = L"stale";
    // Arguments are file, output, default, key and output size; the file does not exist yet, so
    // the default is written.
    svc::ReadAgentSetting(file.c_str(), out, L"def", L"ProductName", 16);
    EXPECT_STREQ(out, L"def");
    tree.configure("ProductName=\r\nExecutableName=a.exe\r\n");
    // An empty value gives the default, as a missing key does.
    svc::ReadAgentSetting(file.c_str(), out, L"def", L"ProductName", 16);
    EXPECT_STREQ(out, L"def");
    svc::ReadAgentSetting(file.c_str(), out, L"def", L"Missing", 16);
    EXPECT_STREQ(out, L"def");
    svc::ReadAgentSetting(file.c_str(), out, L"def", L"ExecutableName", 16);
    EXPECT_STREQ(out, L"a.exe");
    // Other sections do not count.
    lwtest::write_file(tree.config(), "[Other]\r\nExecutableName=b.exe\r\n");
    svc::ReadAgentSetting(file.c_str(), out, L"def", L"ExecutableName", 16);
    EXPECT_STREQ(out, L"def");
}

} // namespace
