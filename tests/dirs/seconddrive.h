// A drive of the test's own: Wine's mount manager maps a free drive letter to a scratch
// directory inside the test's temporary directory, so that an operation on the drive's root
// can reach nothing but that directory.
#pragma once

#include "os/core/win32.h"

#include "lwtemp.h"
#include "treetest.h"

#include <gtest/gtest.h>

#include <winioctl.h>

#include <cstring>
#include <string>
#include <vector>

namespace treetest {

// The mount manager's request to map a drive letter to a Unix directory (what the prefix's
// dosdevices folder holds); the same request with no directory removes the mapping.
struct UnixDriveRequest {
    ULONG size;
    ULONG type;
    ULONG fs_type;
    DWORD serial;
    ULONGLONG unix_dev;
    WCHAR letter;
    USHORT mount_point_offset;
    USHORT device_offset;
    USHORT label_offset;
};
constexpr DWORD kDefineUnixDrive =
    CTL_CODE('m', 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);

inline bool map_drive(char letter, const char *unix_dir)
{
    HANDLE mgr = ::CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (mgr == INVALID_HANDLE_VALUE)
        return false;
    std::vector<char> buf(sizeof(UnixDriveRequest) + (unix_dir ? std::strlen(unix_dir) + 1 : 0));
    auto *req = reinterpret_cast<UnixDriveRequest *>(buf.data());
    req->size = static_cast<ULONG>(buf.size());
    req->type = DRIVE_FIXED;
    req->letter = static_cast<WCHAR>(letter | 0x20);
    if (unix_dir != nullptr) {
        req->mount_point_offset = sizeof(UnixDriveRequest);
        std::strcpy(buf.data() + sizeof(UnixDriveRequest), unix_dir);
    }
    const BOOL ok = ::DeviceIoControl(mgr, kDefineUnixDrive, buf.data(), req->size, nullptr, 0,
                                      nullptr, nullptr);
    ::CloseHandle(mgr);
    return ok != 0;
}

// A sample tree in src_, and the drive root_ ("X:\") mapped to tmp_'s "scratch" folder.
class SecondDrive : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.ok());
        src_ = tmp_.dir("src");
        make_sample(src_);
        if (HasFatalFailure())
            return;
        using UnixName = char *(CDECL *)(LPCWSTR);
        const auto unix_name = reinterpret_cast<UnixName>(reinterpret_cast<void (*)()>(
            ::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
        if (unix_name == nullptr)
            GTEST_SKIP() << "maps a drive through Wine's mount manager";
        // Not by GetLogicalDrives: Wine keeps reporting a letter whose mapping was removed,
        // so a program with many of these tests would run out of letters.
        for (char l = 'X'; l > 'M' && letter_ == 0; --l)
            if (::GetDriveTypeA((std::string(1, l) + ":\\").c_str()) == DRIVE_NO_ROOT_DIR)
                letter_ = l;
        ASSERT_NE(letter_, 0) << "no free drive letter";
        scratch_ = tmp_.dir("scratch");
        const std::wstring wide(scratch_.begin(), scratch_.end());
        char *unix_dir = unix_name(wide.c_str());
        ASSERT_NE(unix_dir, nullptr);
        mapped_ = map_drive(letter_, unix_dir);
        ::HeapFree(::GetProcessHeap(), 0, unix_dir);
        ASSERT_TRUE(mapped_);
        root_ = std::string(1, letter_) + ":\\";
    }
    void TearDown() override
    {
        if (mapped_)
            map_drive(letter_, nullptr);
    }

    lwtest::TempDir tmp_;
    std::string src_;
    char letter_ = 0;
    bool mapped_ = false;
    std::string scratch_;
    std::string root_;
};

} // namespace treetest
