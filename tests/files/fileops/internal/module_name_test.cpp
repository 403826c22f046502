#include "lwtest.h"

#include "os/core/os_layer.h"
#include "os/core/win32.h"
#include "os/files/fileops/names.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

namespace {

// The module name is process-wide: every test puts the default back.
class ModuleName : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(os_setlocale(LC_ALL, ""), nullptr); }
    void TearDown() override { osl::files::set_module_name(osl::files::kDefaultModuleName); }
};

TEST_F(ModuleName, NamesTheModuleAsked)
{
    EXPECT_STREQ(osl::files::module_name(), "yosifs32.dll");
    osl::files::set_module_name("kernel32.dll");
    char out[2048];
    ASSERT_EQ(os_get_module_dir_name(out), out);
    char system_dir[MAX_PATH];
    ::GetSystemDirectoryA(system_dir, MAX_PATH);
    EXPECT_EQ(::lstrcmpiA(out, system_dir), 0) << out;
    EXPECT_STREQ(os_get_module_file_name(out, 0), "kernel32.dll");

    osl::files::set_module_name(nullptr);
    EXPECT_STREQ(osl::files::module_name(), "kernel32.dll") << "null keeps the name";
}

TEST_F(ModuleName, EmptyName)
{
    osl::files::set_module_name("");
    char out[2048];
    char exe[2048];
    ::GetModuleFileNameA(nullptr, exe, sizeof exe);
    // The file-name query resolves the empty name as it stands...
    ASSERT_NE(os_get_module_file_name(out, 1), nullptr);
    EXPECT_STREQ(out, exe);
    EXPECT_STREQ(osl::files::module_name(), "");
    // ...the directory query puts the default back first.
    ASSERT_NE(os_get_module_dir_name(out), nullptr);
    EXPECT_STREQ(osl::files::module_name(), "yosifs32.dll");
}

TEST_F(ModuleName, KeepsAtMost124Bytes)
{
    const std::string long_name(200, 'm');
    osl::files::set_module_name(long_name.c_str());
    EXPECT_EQ(std::string(osl::files::module_name()), long_name.substr(0, 124));
}

// A double-byte character across the limit is left out whole.
TEST_F(ModuleName, NeverEndsInsideACharacter)
{
    LW_REQUIRE_ACP(932u);
    const std::string name = std::string(123, 'm') + "\x95\x5C" "x";
    osl::files::set_module_name(name.c_str());
    EXPECT_EQ(std::string(osl::files::module_name()), std::string(123, 'm'));
}

} // namespace
