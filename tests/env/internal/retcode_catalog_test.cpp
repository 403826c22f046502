#include "lwtemp.h"

#include "os/core/os_layer.h"
#include "os/core/win32.h"
#include "os/env/retcode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// The texts' catalog pointed at a file of the test's own, which it can remove and corrupt.
class RetCodeCatalog : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.ok());
        osl::env::retcode_set_catalog(name_.c_str());
    }
    void TearDown() override { osl::env::retcode_set_catalog("yosifs_msg"); }
    void write(const char *bytes) { ASSERT_TRUE(lwtest::TempDir::write(name_ + ".eng", bytes)); }
    std::string text(int code)
    {
        char buf[512];
        os_get_ret_code_string(code, buf, OS_LANG_ENGLISH);
        return buf;
    }

    lwtest::TempDir tmp_{"lwret"};
    const std::string name_ = tmp_ / "codes";
};

// A failed load keeps nothing, so each request tries again and sees the file as it is now.
TEST_F(RetCodeCatalog, LoadIsRetriedUntilItSucceeds)
{
    EXPECT_EQ(text(OS_RC_SUCCESS), "Can't Open the messages file: " + name_ + ".");
    write("#VERS=5.0\nS=old\n");
    EXPECT_EQ(text(OS_RC_SUCCESS), "Error in reading " + name_ + ".");
    write("#VERS=6.0\n#BASE=s=33554433\nS=fine %1 %_2_ld\n");
    EXPECT_EQ(text(OS_RC_SUCCESS), "fine [Param not passed in call] 0");
    EXPECT_EQ(text(OS_RC_MALFORMED), "Error: Invalid params for ret code: 33554434");
    // Loaded once: a later change of the file is not seen.
    write("#VERS=6.0\n#BASE=s=33554433\nS=changed\n");
    EXPECT_EQ(text(OS_RC_SUCCESS), "fine [Param not passed in call] 0");
}

// After shutdown nothing stays loaded: each request loads and releases the catalog.
TEST_F(RetCodeCatalog, AfterShutdownEachRequestLoadsAfresh)
{
    write("#VERS=6.0\n#BASE=s=33554433\nS=first\n");
    EXPECT_EQ(text(OS_RC_SUCCESS), "first");
    osl::env::retcode_shutdown();
    EXPECT_EQ(text(OS_RC_SUCCESS), "first");
    write("#VERS=6.0\n#BASE=s=33554433\nS=second\n");
    EXPECT_EQ(text(OS_RC_SUCCESS), "second");
    osl::env::retcode_shutdown();
}

// A catalog line holds at most 510 bytes, but its references grow into placeholders: the
// text is cut to the caller's 512 bytes rather than written past them.
TEST_F(RetCodeCatalog, ExpandedTextIsCutToTheBuffer)
{
    std::string line = "S=";
    for (int i = 0; i < 100; ++i)
        line += "%1 ";
    write(("#VERS=6.0\n#BASE=s=33554433\n" + line + "\n").c_str());
    char buf[600];
    std::memset(buf, '#', sizeof buf);
    os_get_ret_code_string(OS_RC_SUCCESS, buf, OS_LANG_ENGLISH);
    EXPECT_EQ(std::strlen(buf), 511u);
    EXPECT_EQ(buf[512], '#');
}

} // namespace
