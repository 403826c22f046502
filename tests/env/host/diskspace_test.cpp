#include "os/core/os_layer.h"
#include "os/core/win32.h"

#include "lwchild.h"
#include "lwtemp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Free space by the system, asked independently, in units of 1000 bytes.
long long system_free_k(const char *root)
{
    ULARGE_INTEGER available, total, total_free;
    if (!::GetDiskFreeSpaceExA(root, &available, &total, &total_free))
        return -1;
    return static_cast<long long>(total_free.QuadPart / 1000);
}

// Other programs write to the same disks meanwhile: the layer's answer must lie within
// what the system said just before and just after, give or take 64 MB.
void expect_free_space_like_system(const char *path, const char *root)
{
    const long long before = system_free_k(root);
    const int ours = os_get_free_disk_space(path);
    const long long after = system_free_k(root);
    ASSERT_GT(before, 0);
    const long long slack = 64 * 1000;
    EXPECT_GE(ours, std::min(before, after) - slack) << path;
    EXPECT_LE(ours, std::max(before, after) + slack) << path;
}

TEST(FreeDiskSpace, MatchesTheSystem)
{
    expect_free_space_like_system("C:\\", "C:\\");
    expect_free_space_like_system("C:\\windows\\system32", "C:\\");
    expect_free_space_like_system("c:", "C:\\");
}

TEST(FreeDiskSpace, RefusesUnusablePaths)
{
    for (const char *path : {static_cast<const char *>(nullptr), "", "C", "windows\\system32",
                             "\\windows", "\\\\server\\share\\dir", "1:\\"}) {
        SCOPED_TRACE(path != nullptr ? path : "(null)");
        EXPECT_EQ(os_get_free_disk_space(path), -1);
    }
    // A drive letter the prefix does not map.
    EXPECT_EQ(os_get_free_disk_space("K:\\"), -1);
}

// The module's directory may be spelled with short names: the expected long form comes from
// the system's own conversion.
TEST(ModuleLongDir, IsTheSystemsLongForm)
{
    char dir[OS_PATH_SIZE];
    ASSERT_EQ(os_get_my_module_dir_name(nullptr, dir, sizeof dir), 0);
    char expected[OS_PATH_SIZE];
    const DWORD n = ::GetLongPathNameA(dir, expected, sizeof expected);
    ASSERT_GT(n, 0u);
    ASSERT_LT(n, sizeof expected);
    char long_form[OS_PATH_SIZE];
    ASSERT_EQ(os_get_my_module_long_dir_name(nullptr, long_form), 0);
    EXPECT_EQ(std::string(long_form), std::string(expected));
    EXPECT_EQ(os_get_my_module_long_dir_name(nullptr, nullptr), -1);
}

// Runs a host program from the Wine process (Wine starts Unix executables directly).
void run_host(const std::string &command)
{
    lwtest::run(command);
}

// Waits until done() holds, with no limit of its own: how soon a Unix program runs depends
// on the machine's load, and the program's own timeout ends a wait that never ends.
template <typename Pred>
bool wait_for(Pred done)
{
    while (!done())
        ::Sleep(50);
    return true;
}

// A drive letter of the prefix mapped, through its dosdevices link, to a folder on another
// file system (a tmpfs when the host has one): the layer must ask about that drive's root.
class MappedDrive : public testing::Test {
protected:
    void SetUp() override
    {
        const char *prefix = std::getenv("WINEPREFIX");
        if (prefix == nullptr)
            GTEST_SKIP() << "not running under a Wine prefix of ours (WINEPREFIX unset)";
        shm_ = std::make_unique<lwtest::TempDir>("lw-drive", "Z:\\dev\\shm");
        folder_ = shm_->ok() ? shm_->path() : tmp_.dir("target");
        unix_folder_ = unix_name(folder_);
        ASSERT_FALSE(unix_folder_.empty());
        // The first letter from Q down that the prefix leaves unmapped.
        for (char letter = 'q'; letter > 'd' && link_.empty(); --letter) {
            const std::string candidate = std::string(prefix) + "/dosdevices/" + letter + ":";
            const std::string win = unix_to_dos(candidate);
            if (::GetFileAttributesA(win.c_str()) == INVALID_FILE_ATTRIBUTES
                && ::GetDriveTypeA((std::string(1, letter) + ":\\").c_str()) == DRIVE_NO_ROOT_DIR) {
                link_ = candidate;
                letter_ = static_cast<char>(std::toupper(letter));
            }
        }
        ASSERT_FALSE(link_.empty());
        // Wine neither waits for a Unix program nor reports its exit code: the drive's
        // presence tells instead.
        run_host("/bin/ln -s " + unix_folder_ + " " + link_);
        ASSERT_TRUE(wait_for([&] { return ::GetFileAttributesA(root().c_str()) != INVALID_FILE_ATTRIBUTES; }))
            << link_;
    }
    void TearDown() override
    {
        if (!link_.empty()) {
            run_host("/bin/rm -f " + link_);
            wait_for([&] { return ::GetFileAttributesA(root().c_str()) == INVALID_FILE_ATTRIBUTES; });
        }
    }

    std::string root() const { return std::string(1, letter_) + ":\\"; }

    static std::string unix_name(const std::string &dos)
    {
        using Fn = char *(CDECL *)(const WCHAR *);
        const auto fn = osl::proc_cast<Fn>(
            ::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name"));
        if (fn == nullptr)
            return "";
        std::wstring wide(dos.begin(), dos.end());
        char *name = fn(wide.c_str());
        std::string result = name != nullptr ? name : "";
        ::HeapFree(::GetProcessHeap(), 0, name);
        return result;
    }
    static std::string unix_to_dos(const std::string &unix_path)
    {
        std::string dos = "Z:" + unix_path;
        for (char &c : dos)
            if (c == '/')
                c = '\\';
        return dos;
    }

    lwtest::TempDir tmp_;
    std::unique_ptr<lwtest::TempDir> shm_;   // the folder on a tmpfs, when the host has one
    std::string folder_, unix_folder_, link_;
    char letter_ = 0;
};

TEST_F(MappedDrive, AsksTheMappedDrivesRoot)
{
    const std::string root = this->root();
    ASSERT_TRUE(::CreateDirectoryA((root + "sub").c_str(), nullptr)) << ::GetLastError();
    expect_free_space_like_system((root + "sub").c_str(), root.c_str());
    ::RemoveDirectoryA((root + "sub").c_str());
    if (unix_folder_.rfind("/dev/shm/", 0) == 0) {
        // A tmpfs and the prefix's disk answer differently, so a wrong root would show.
        const long long shm = system_free_k(root.c_str());
        const long long c = system_free_k("C:\\");
        if (std::llabs(shm - c) > 10 * 1000 * 1000) {
            EXPECT_GT(std::llabs(os_get_free_disk_space(root.c_str()) - c), 1000 * 1000);
        }
    }
}

} // namespace
