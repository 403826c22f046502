#include "lwtemp.h"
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

// A copy of the DLL beside the tests, loaded under file_name for the test's life: a stored
// module name shows in the module queries only when a module of that name is loaded.
class LoadedCopy {
public:
    explicit LoadedCopy(const std::string &file_name)
    {
        char exe[MAX_PATH];
        const DWORD n = ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
        if (!tmp_.ok() || n == 0 || n >= MAX_PATH)
            return;
        std::string dll{exe};
        dll.erase(dll.rfind('\\') + 1);
        dll += "launchwick.dll";
        path_ = tmp_ / file_name;
        if (::CopyFileA(dll.c_str(), path_.c_str(), TRUE))
            module_ = ::LoadLibraryA(path_.c_str());
    }
    ~LoadedCopy()
    {
        if (module_ != nullptr)
            ::FreeLibrary(module_);
    }
    LoadedCopy(const LoadedCopy &) = delete;
    LoadedCopy &operator=(const LoadedCopy &) = delete;

    bool ok() const { return module_ != nullptr; }
    const std::string &path() const { return path_; }

private:
    lwtest::TempDir tmp_;
    std::string path_;
    HMODULE module_ = nullptr;
};

// The file name of the module the layer's module queries resolve now.
std::string module_file_name()
{
    char out[2048];
    const char *name = os_get_module_file_name(out, 0);
    return name != nullptr ? name : "";
}

TEST_F(ModuleName, NamesTheModuleAsked)
{
    {
        const LoadedCopy layer{"yosifs32.dll"};
        ASSERT_TRUE(layer.ok()) << ::GetLastError();
        EXPECT_EQ(module_file_name(), "yosifs32.dll") << "the default name";
    }
    osl::files::set_module_name("kernel32.dll");
    char out[2048];
    ASSERT_EQ(os_get_module_dir_name(out), out);
    char system_dir[MAX_PATH];
    ::GetSystemDirectoryA(system_dir, MAX_PATH);
    EXPECT_EQ(::lstrcmpiA(out, system_dir), 0) << out;
    EXPECT_STREQ(os_get_module_file_name(out, 0), "kernel32.dll");

    osl::files::set_module_name(nullptr);
    EXPECT_EQ(module_file_name(), "kernel32.dll") << "null keeps the name";
}

TEST_F(ModuleName, EmptyName)
{
    const LoadedCopy layer{"yosifs32.dll"};
    ASSERT_TRUE(layer.ok()) << ::GetLastError();
    osl::files::set_module_name("");
    char out[2048];
    char exe[2048];
    ::GetModuleFileNameA(nullptr, exe, sizeof exe);
    // The file-name query resolves the empty name as it stands...
    ASSERT_NE(os_get_module_file_name(out, 1), nullptr);
    EXPECT_STREQ(out, exe);
    ASSERT_NE(os_get_module_file_name(out, 1), nullptr);
    EXPECT_STREQ(out, exe) << "the name stays empty";
    // ...the directory query puts the default back first.
    ASSERT_NE(os_get_module_dir_name(out), nullptr);
    ASSERT_NE(os_get_module_file_name(out, 1), nullptr);
    EXPECT_EQ(::lstrcmpiA(out, layer.path().c_str()), 0) << out;
}

TEST_F(ModuleName, KeepsAtMost124Bytes)
{
    // Without an extension the system looks the name up with ".dll" appended.
    const LoadedCopy cut{std::string(124, 'm') + ".dll"};
    ASSERT_TRUE(cut.ok()) << ::GetLastError();
    const std::string long_name(200, 'm');
    osl::files::set_module_name(long_name.c_str());
    EXPECT_EQ(module_file_name(), long_name.substr(0, 124) + ".dll");
}

// A double-byte character across the limit is left out whole.
TEST_F(ModuleName, NeverEndsInsideACharacter)
{
    LW_REQUIRE_ACP(932u);
    const LoadedCopy cut{std::string(123, 'm') + ".dll"};
    ASSERT_TRUE(cut.ok()) << ::GetLastError();
    const std::string name = std::string(123, 'm') + "\x95\x5C" "x";
    osl::files::set_module_name(name.c_str());
    EXPECT_EQ(module_file_name(), std::string(123, 'm') + ".dll");
}

} // namespace
