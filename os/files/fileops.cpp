// Operations on single files: name validity, removal, copy and move, modification times,
// and the transfer of a whole file to and from one escaped text.
#include "os/files/transfer.h"

#include "os/core/handle.h"
#include "os/dirs/os_dirs.h"
#include "os/files/os_files.h"
#include "os/str/os_str.h"
#include "os/core/win32.h"
#include "os/dirs/status.h"
#include "os/msg/escape.h"

#include <io.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool exists_as_file_or_dir(const char *name) noexcept
{
    return os_is_dir_exist(name) || os_is_file_exist(name);
}

// Whether two names reach one file (other case, short name, "."), asked of the file system:
// removing such a target before an overwriting copy or move would remove the source.
bool same_file(const char *a, const char *b) noexcept
{
    BY_HANDLE_FILE_INFORMATION info[2];
    const char *names[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        osl::FileHandle h{::CreateFileA(names[i], 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
        if (!h || !::GetFileInformationByHandle(h.get(), &info[i]))
            return false;
    }
    return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber
        && info[0].nFileIndexHigh == info[1].nFileIndexHigh
        && info[0].nFileIndexLow == info[1].nFileIndexLow;
}

// The piece of a file File2String reads and String2File writes at a time: large enough that
// the runtime's calls dominate, small enough to stay in the cache.
constexpr std::size_t kChunk = 64 * 1024;

} // namespace

int32_t osl::files::check_transfer_paths(const char *source, const char *target) noexcept
{
    if (exists_as_file_or_dir(target))
        return OS_RC_TARGET_EXISTS;
    return exists_as_file_or_dir(source) ? OS_RC_SUCCESS : OS_RC_SOURCE_MISSING;
}

extern "C" int __cdecl os_is_valid_dos_file_name(const char *name) noexcept
{
    return name != nullptr && !os_is_last_char(name, '\\') && os_is_valid_dos_dir_name(name) ? 1 : 0;
}

extern "C" int __cdecl os_is_valid_win32_file_name(const char *name) noexcept
{
    return name != nullptr && !os_is_last_char(name, '\\') && os_is_valid_win32_dir_name(name) ? 1 : 0;
}

extern "C" int __cdecl os_is_valid_file_name(const char *name) noexcept
{
    return os_is_valid_win32_file_name(name);
}

extern "C" int32_t __cdecl os_remove_file(const char *name, int force) noexcept
{
    if (name == nullptr || !os_is_file_exist(name))
        return OS_RC_NOT_EXIST;
    if (::DeleteFileA(name))
        return OS_RC_SUCCESS;
    const int32_t error = osl::last_win32();
    if (::_unlink(name) == 0)
        return OS_RC_SUCCESS;
    // A read-only file refuses both; with force the attribute goes and removal is retried.
    if (force != 0 && ::_chmod(name, _S_IREAD | _S_IWRITE) == 0 && ::_unlink(name) == 0)
        return OS_RC_SUCCESS;
    return error;
}

extern "C" int32_t __cdecl os_copy_file(const char *source, const char *target, int overwrite) noexcept
{
    if (target == nullptr)
        return OS_RC_INVALID_ARG;
    if (overwrite != 0) {
        // The target goes only when there is a file to replace it with: a missing source
        // or a directory (which CopyFileA cannot copy) would otherwise cost the target.
        if (!os_is_file_exist(source))
            return OS_RC_SOURCE_MISSING;
        const int32_t removed = same_file(source, target) ? OS_RC_NOT_EXIST : os_remove_file(target, 1);
        if (removed != OS_RC_SUCCESS && removed != OS_RC_NOT_EXIST)
            return removed;
    }
    const int32_t ready = osl::files::check_transfer_paths(source, target);
    if (ready != OS_RC_SUCCESS)
        return ready;
    return ::CopyFileA(source, target, FALSE) ? OS_RC_SUCCESS : osl::last_win32();
}

extern "C" int32_t __cdecl os_move_file(const char *source, const char *target, int overwrite) noexcept
{
    if (target == nullptr)
        return OS_RC_INVALID_ARG;
    if (overwrite == 0) {
        const int32_t ready = osl::files::check_transfer_paths(source, target);
        if (ready != OS_RC_SUCCESS)
            return ready;
    } else {
        // Replacing a target is for files only; a source directory is refused in this mode.
        if (!os_is_file_exist(source))
            return OS_RC_SOURCE_MISSING;
        if (!same_file(source, target))
            os_remove_file(target, 1);
    }
    return ::MoveFileA(source, target) ? OS_RC_SUCCESS : osl::last_win32();
}

extern "C" __time32_t __cdecl os_get_file_last_mod_time32(const char *name) noexcept
{
    struct _stat32 st;
    if (!os_is_file_exist(name) || os_stat(name, &st) != 0)
        return 0;
    return st.st_mtime;
}

extern "C" __time64_t __cdecl os_get_file_last_mod_time64(const char *name) noexcept
{
    struct _stat64 st;
    if (!os_is_file_exist(name) || osl::dirs::stat64_of(name, &st) != 0)
        return 0;
    return st.st_mtime;
}

extern "C" char *__cdecl File2String(const char *path) noexcept
{
    if (path == nullptr)
        return nullptr;
    osl::UniqueFile f{std::fopen(path, "rb")};
    if (!f || std::fseek(f.get(), 0, SEEK_END) != 0)
        return nullptr;
    const long end = std::ftell(f.get());
    if (end < 0 || std::fseek(f.get(), 0, SEEK_SET) != 0)
        return nullptr;
    const auto size = static_cast<std::size_t>(end);
    if (size > (static_cast<std::size_t>(-1) - 1) / 2)
        return nullptr;
    osl::MallocPtr<char> text{static_cast<char *>(std::malloc(2 * size + 1))};
    if (!text)
        return nullptr;
    osl::MallocPtr<unsigned char> chunk{static_cast<unsigned char *>(std::malloc(kChunk))};
    if (!chunk)
        return nullptr;
    // At most the size measured is read, so a file that grows meanwhile cannot overrun the
    // text. Reading by chunks leaves the unused half of the text's allocation untouched.
    char *out = text.get();
    for (std::size_t left = size; left > 0;) {
        const std::size_t got = std::fread(chunk.get(), 1, left < kChunk ? left : kChunk, f.get());
        out = osl::msg::escape_bytes(chunk.get(), got, out);
        if (got == 0)
            break;
        left -= got;
    }
    *out = '\0';
    return text.release();
}

extern "C" void __cdecl File2StringFree(char *text) noexcept
{
    std::free(text);
}

extern "C" int32_t __cdecl String2File(const char *text, const char *path) noexcept
{
    // A null text is refused before the file is opened, so nothing is truncated for it.
    if (text == nullptr)
        return OS_RC_INVALID_ARG;
    if (path == nullptr)
        return OS_RC_CANNOT_OPEN_OUTPUT;
    osl::UniqueFile f{std::fopen(path, "wb")};
    if (!f)
        return OS_RC_CANNOT_OPEN_OUTPUT;
    osl::MallocPtr<char> chunk{static_cast<char *>(std::malloc(kChunk))};
    if (!chunk)
        return OS_RC_NO_MEMORY;
    for (;;) {
        std::size_t n = 0;
        const osl::msg::Unescape state = osl::msg::unescape_bytes(&text, chunk.get(), kChunk, &n);
        // The bytes before a bad escape stay written.
        if (n != 0 && std::fwrite(chunk.get(), 1, n, f.get()) != n)
            return OS_RC_DISK_FULL;
        if (state == osl::msg::Unescape::kEnd)
            break;
        if (state == osl::msg::Unescape::kMalformed)
            return OS_RC_MALFORMED;
    }
    return std::fclose(f.release()) == 0 ? OS_RC_SUCCESS : OS_RC_DISK_FULL;
}
