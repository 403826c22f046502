// The agent identity: names derived from the configuration file, its defaults and limits.
#include "service/identity.h"

#include "lwservice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct Case {
    const char *name;
    const char *config;             // body of section "Attributes"; null: no file
    bool ok;
    const char *service;
    const char *display;
    const char *stop_event;
    const char *executable;
};

const Case kCases[] = {
    {"NoFile", nullptr, true, "VarnholtAgent", "Varnholt Agent Service",
     "Varnholt_agent_stop_event", "oagentservice.exe"},
    {"EmptyValuesTakeDefaults", "ProductName=\r\nExecutableName=\r\nNoPostfix=\r\n", true,
     "VarnholtAgent", "Varnholt Agent Service", "Varnholt_agent_stop_event", "oagentservice.exe"},
    {"Spaces", "ProductName=My Product\r\n", true, "My ProductAgent", "My Product Agent Service",
     "My_Product_agent_stop_event", "oagentservice.exe"},
    {"NoPostfix", "ProductName=My Product\r\nNoPostfix=1\r\n", true, "My Product", "My Product",
     "My_Product", "oagentservice.exe"},
    {"NoPostfixTenCountsItsFirstDigit", "ProductName=P\r\nNoPostfix=10\r\n", true, "P", "P", "P",
     "oagentservice.exe"},
    {"NoPostfixMinusOneIsClear", "ProductName=P\r\nNoPostfix=-1\r\n", true, "PAgent",
     "P Agent Service", "P_agent_stop_event", "oagentservice.exe"},
    {"NoPostfixZero", "ProductName=P\r\nNoPostfix=0\r\n", true, "PAgent", "P Agent Service",
     "P_agent_stop_event", "oagentservice.exe"},
    {"OtherExecutable", "ExecutableName=agent two.exe\r\n", true, "VarnholtAgent",
     "Varnholt Agent Service", "Varnholt_agent_stop_event", "agent two.exe"},
};

class IdentityTree : public testing::Test {
protected:
    void SetUp() override { tree_ = std::make_unique<lwtest::InstallTree>(lwtest::unique_product("LwIdn")); }
    void TearDown() override { tree_.reset(); }
    std::unique_ptr<lwtest::InstallTree> tree_;
};

class Identity : public IdentityTree, public testing::WithParamInterface<Case> {};

TEST_P(Identity, DerivesEveryName)
{
    const Case &c = GetParam();
    if (c.config != nullptr)
        tree_->configure(c.config);
    svc::AgentIdentity id;
    ASSERT_EQ(svc::derive_identity(tree_->bin().c_str(), true, id), c.ok);
    EXPECT_STREQ(id.service_name, c.service);
    EXPECT_STREQ(id.display_name, c.display);
    EXPECT_EQ(std::string(id.validate_name), std::string("Validate") + c.service);
    EXPECT_EQ(std::string(id.validate_display_name), std::string("Validate") + c.display);
    EXPECT_STREQ(id.stop_event, c.stop_event);
    EXPECT_EQ(std::string(id.global_stop_event), std::string("Global\\") + c.stop_event);
    EXPECT_EQ(std::string(id.registry_key), std::string("SOFTWARE\\") + c.service);
    EXPECT_STREQ(id.executable, c.executable);
    const std::string program = "\"" + tree_->bin() + "\\" + c.executable + "\"";
    EXPECT_EQ(std::string(id.service_command), program + " -service");
    EXPECT_EQ(std::string(id.validate_command), program + " -validate");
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
    for (const Limit &l : {Limit{233, false, true}, Limit{234, false, false},
                           Limit{247, true, true}, Limit{248, true, false},
                           Limit{1023, false, false}}) {
        SCOPED_TRACE(testing::Message() << l.length << (l.no_postfix ? " no postfix" : ""));
        tree_->configure("ProductName=" + std::string(l.length, 'p') + "\r\nNoPostfix="
                         + (l.no_postfix ? "1" : "0") + "\r\n");
        svc::AgentIdentity id;
        id.service_name[0] = 'x';
        ASSERT_EQ(svc::derive_identity(tree_->bin().c_str(), false, id), l.ok);
        if (l.ok)
            EXPECT_EQ(std::strlen(id.validate_display_name), 255u);
        else
            EXPECT_STREQ(id.service_name, "");
    }
}

TEST_F(IdentityTree, DirectoryTooLongForTheCommandLineIsRefused)
{
    svc::AgentIdentity id;
    const std::string dir = "C:\\" + std::string(997, 'd');   // the configuration path fits, the command line does not
    EXPECT_TRUE(svc::derive_identity(dir.c_str(), false, id));
    EXPECT_FALSE(svc::derive_identity(dir.c_str(), true, id));
    EXPECT_FALSE(svc::derive_identity(nullptr, false, id));
}

// Nothing is cached: every derivation sees the file as it is now.
TEST_F(IdentityTree, ReadsTheFileOnEveryCall)
{
    svc::AgentIdentity id;
    ASSERT_TRUE(svc::derive_identity(tree_->bin().c_str(), false, id));
    EXPECT_STREQ(id.service_name, "VarnholtAgent");
    tree_->configure("ProductName=First\r\n");
    ASSERT_TRUE(svc::derive_identity(tree_->bin().c_str(), false, id));
    EXPECT_STREQ(id.service_name, "FirstAgent");
    std::filesystem::remove(tree_->config());
    ASSERT_TRUE(svc::derive_identity(tree_->bin().c_str(), false, id));
    EXPECT_STREQ(id.service_name, "VarnholtAgent");
}

TEST(ReadAgentSetting, MissingFileKeyOrValueGiveTheDefault)
{
    lwtest::InstallTree tree(lwtest::unique_product("LwIdn"));
    const std::string file = tree.config().string();
    char out[16] = "stale";
    svc::ReadAgentSetting(file.c_str(), out, "def", "ProductName", sizeof out);
    EXPECT_STREQ(out, "def");
    tree.configure("ProductName=\r\nExecutableName=a.exe\r\n");
    svc::ReadAgentSetting(file.c_str(), out, "def", "ProductName", sizeof out);
    EXPECT_STREQ(out, "def");
    svc::ReadAgentSetting(file.c_str(), out, "def", "Missing", sizeof out);
    EXPECT_STREQ(out, "def");
    svc::ReadAgentSetting(file.c_str(), out, "def", "ExecutableName", sizeof out);
    EXPECT_STREQ(out, "a.exe");
    // Other sections do not count.
    lwtest::write_file(tree.config(), "[Other]\r\nExecutableName=b.exe\r\n");
    svc::ReadAgentSetting(file.c_str(), out, "def", "ExecutableName", sizeof out);
    EXPECT_STREQ(out, "def");
}

} // namespace
