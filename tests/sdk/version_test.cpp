// The version resources of the built files, read back as an installer reads them before it
// replaces a file, agree with the version macros callers compile against.
#include "os/core/lw_version.h"

#include "lwservice.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

// Version data of one file, as read_version fills it; found stays false whenever reading fails.
struct FileVersion {
    bool found = false;
    // ms and ls are the high and low 32 bits of the file version, and product_ms and product_ls
    // the same for the product version.
    DWORD ms = 0, ls = 0, product_ms = 0, product_ls = 0, file_type = 0;
    std::string strings[4];   // FileVersion, ProductVersion, OriginalFilename, FileDescription
};

FileVersion read_version(const std::string &path)
{
    FileVersion v;
    DWORD handle = 0;
    // A size of 0 means the file is missing or has no version resource.
    const DWORD size = ::GetFileVersionInfoSizeA(path.c_str(), &handle);
    if (size == 0)
        return v;
    std::vector<char> data(size);
    if (!::GetFileVersionInfoA(path.c_str(), 0, size, data.data()))
        return v;
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT len = 0;
    // The root path "\\" returns the fixed block; a block shorter than VS_FIXEDFILEINFO is treated
    // as absent.
    if (!::VerQueryValueA(data.data(), "\\", reinterpret_cast<void **>(&fixed), &len) || len < sizeof *fixed)
        return v;
    // The fixed block counts as valid only when it carries VS_FIXEDFILEINFO's signature value.
    v.found = fixed->dwSignature == 0xFEEF04BD;
    v.ms = fixed->dwFileVersionMS;
    v.ls = fixed->dwFileVersionLS;
    v.product_ms = fixed->dwProductVersionMS;
    v.product_ls = fixed->dwProductVersionLS;
    v.file_type = fixed->dwFileType;
    const char *names[] = {"FileVersion", "ProductVersion", "OriginalFilename", "FileDescription"};
    for (int i = 0; i < 4; ++i) {
        char *text = nullptr;
        // Only the string table under key 040904b0 is read; strings kept under any other key stay
        // empty.
        const std::string key = std::string("\\StringFileInfo\\040904b0\\") + names[i];
        if (::VerQueryValueA(data.data(), key.c_str(), reinterpret_cast<void **>(&text), &len) && text)
            v.strings[i] = text;
    }
    return v;
}

TEST(VersionResource, EveryShippedFileCarriesTheLibraryVersion)
{
    // MAKELONG puts its second argument in the high word: version 2.5.3 gives ms 0x00020005 and ls
    // 0x00030000.
    const DWORD ms = MAKELONG(LAUNCHWICK_VERSION_MINOR, LAUNCHWICK_VERSION_MAJOR);
    const DWORD ls = MAKELONG(0, LAUNCHWICK_VERSION_PATCH);
    const struct {
        const char *file;
        DWORD type;
    } cases[] = {{"launchwick.dll", VFT_DLL}, {"lwctl.exe", VFT_APP}, {"oagentservice.exe", VFT_APP}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        // The three files are looked up in the directory given by lwtest::program_dir.
        const FileVersion v = read_version((lwtest::program_dir() / c.file).string());
        ASSERT_TRUE(v.found);
        EXPECT_EQ(v.ms, ms);
        EXPECT_EQ(v.ls, ls);
        EXPECT_EQ(v.product_ms, ms);
        EXPECT_EQ(v.product_ls, ls);
        EXPECT_EQ(v.file_type, c.type);
        EXPECT_EQ(v.strings[0], LAUNCHWICK_VERSION_STRING);
        EXPECT_EQ(v.strings[1], LAUNCHWICK_VERSION_STRING);
        EXPECT_EQ(v.strings[2], c.file);
        // Only presence is checked for FileDescription; its text differs per file.
        EXPECT_FALSE(v.strings[3].empty());
    }
}

} // namespace
