// Operations on single files: name validity, removal, copy and move, modification times,
// and the transfer of a whole file to and from one escaped text.
#include "os/files/fileops/transfer.h"

#include "os/core/handle.h"
#include "os/dirs/paths/os_paths.h"
#include "os/files/fileops/os_fileops.h"
#include "os/str/os_str.h"
#include "os/core/win32.h"
#include "os/dirs/paths/status.h"
#include "os/files/fileops/staging.h"
#include "os/core/errors.h"
#include "os/msg/codec/escape.h"

#include <io.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool exists_as_file_or_dir(const char *name) noexcept
{
    return os_is_dir_exist(name) || os_is_file_exist(name);
}

// How two names relate: another file, the same name spelled otherwise (other case, short
// name, "."), or another hard link of the same file. Removing or replacing the same name
// before an overwriting copy or move would lose the source; a second link is a name of its
// own, replaced like any other file.
enum class Kinship { kOther, kSameName, kOtherLink };

// The name the system resolved an open handle to (links and short names followed), for
// telling two links of one file apart; empty when it cannot say.
std::wstring final_name(HANDLE h)
{
    wchar_t buf[OS_PATH_SIZE];
    const DWORD n = ::GetFinalPathNameByHandleW(h, buf, OS_PATH_SIZE, FILE_NAME_NORMALIZED);
    return n != 0 && n < OS_PATH_SIZE ? std::wstring(buf, n) : std::wstring{};
}

Kinship kinship(const char *a, const char *b)
{
    BY_HANDLE_FILE_INFORMATION info[2];
    std::wstring names[2];
    const char *paths[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        osl::FileHandle h{::CreateFileA(paths[i], 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
        if (!h || !::GetFileInformationByHandle(h.get(), &info[i]))
            return Kinship::kOther;
        if (info[0].nNumberOfLinks > 1)
            names[i] = final_name(h.get());
    }
    if (info[0].dwVolumeSerialNumber != info[1].dwVolumeSerialNumber
        || info[0].nFileIndexHigh != info[1].nFileIndexHigh
        || info[0].nFileIndexLow != info[1].nFileIndexLow)
        return Kinship::kOther;
    if (info[0].nNumberOfLinks <= 1)
        return Kinship::kSameName;
    // Several links: the same name only when the system resolves both to one path. When it
    // cannot say, the name is kept: taking a link for the source refuses a copy, while taking
    // the source for a link would remove it.
    if (names[0].empty() || names[1].empty())
        return Kinship::kSameName;
    return ::CompareStringOrdinal(names[0].c_str(), static_cast<int>(names[0].size()), names[1].c_str(),
                                  static_cast<int>(names[1].size()), TRUE) == CSTR_EQUAL
               ? Kinship::kSameName
               : Kinship::kOtherLink;
}

// Copies source over the existing file target in one step: the copy is made beside the
// target and renamed over it, so a failure at any point leaves the old target whole.
int32_t copy_replacing(const char *source, const char *target)
{
    osl::files::StagedFile staged;
    const int32_t made = staged.create(target);
    if (made != OS_RC_SUCCESS)
        return made;
    if (!::CopyFileA(source, staged.path(), FALSE))
        return osl::last_win32();
    return staged.commit(true);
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
    return osl::or_on_no_memory<int32_t>(OS_RC_NO_MEMORY, [&] {
        if (overwrite != 0) {
            // The target is replaced only by a complete copy: a missing source, a directory
            // (which CopyFileA cannot copy) or a failing copy leaves it as it was.
            if (!os_is_file_exist(source))
                return OS_RC_SOURCE_MISSING;
            if (os_is_file_exist(target) && kinship(source, target) != Kinship::kSameName)
                return copy_replacing(source, target);
        }
        const int32_t ready = osl::files::check_transfer_paths(source, target);
        if (ready != OS_RC_SUCCESS)
            return ready;
        // Never into a file that appeared meanwhile: that would write through its links.
        return ::CopyFileA(source, target, TRUE) ? OS_RC_SUCCESS : osl::last_win32();
    });
}

extern "C" int32_t __cdecl os_move_file(const char *source, const char *target, int overwrite) noexcept
{
    if (target == nullptr)
        return OS_RC_INVALID_ARG;
    if (overwrite == 0) {
        const int32_t ready = osl::files::check_transfer_paths(source, target);
        if (ready != OS_RC_SUCCESS)
            return ready;
        return ::MoveFileA(source, target) ? OS_RC_SUCCESS : osl::last_win32();
    }
    return osl::or_on_no_memory<int32_t>(OS_RC_NO_MEMORY, [&] {
        // Replacing a target is for files only; a source directory is refused in this mode.
        if (!os_is_file_exist(source))
            return OS_RC_SOURCE_MISSING;
        if (os_is_file_exist(target)) {
            switch (kinship(source, target)) {
            case Kinship::kSameName:    // at most a change of case
                return ::MoveFileA(source, target) ? OS_RC_SUCCESS : osl::last_win32();
            case Kinship::kOtherLink:
                // The target already holds the file; the move ends with the source's name
                // gone. (The system's rename onto another link of the same file reports
                // success and changes nothing.)
                return os_remove_file(source, 1);
            case Kinship::kOther:
                break;
            }
        } else if (os_is_dir_exist(target)) {
            return ::MoveFileA(source, target) ? OS_RC_SUCCESS : osl::last_win32();
        }
        // One rename: the target names its old file or the source's, whatever fails.
        const int32_t moved = osl::files::replace_name(source, target, true);
        if (moved != ERROR_NOT_SAME_DEVICE)
            return moved;
        // Another volume: a complete copy first, and the source goes only after it.
        const int32_t copied = os_is_file_exist(target) ? copy_replacing(source, target)
                               : ::CopyFileA(source, target, TRUE) ? OS_RC_SUCCESS
                                                                   : osl::last_win32();
        if (copied != OS_RC_SUCCESS)
            return copied;
        return os_remove_file(source, 1);
    });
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

namespace {

// Writes the bytes text stands for to f; OS_RC_MALFORMED after the bytes before a bad escape.
int32_t write_unescaped(const char *text, std::FILE *f, char *chunk) noexcept
{
    for (;;) {
        std::size_t n = 0;
        const osl::msg::Unescape state = osl::msg::unescape_bytes(&text, chunk, kChunk, &n);
        if (n != 0 && std::fwrite(chunk, 1, n, f) != n)
            return OS_RC_DISK_FULL;
        if (state == osl::msg::Unescape::kEnd)
            return OS_RC_SUCCESS;
        if (state == osl::msg::Unescape::kMalformed)
            return OS_RC_MALFORMED;
    }
}

// Writes into the file at path and closes it: the written result (a malformed text's
// bytes stay written, as a complete result of that text), or OS_RC_DISK_FULL when a write
// or the close fails.
int32_t write_file(const char *text, const char *path, char *chunk) noexcept
{
    osl::UniqueFile f{std::fopen(path, "wb")};
    if (!f)
        return OS_RC_CANNOT_OPEN_OUTPUT;
    const int32_t rc = write_unescaped(text, f.get(), chunk);
    if (rc == OS_RC_DISK_FULL)
        return rc;
    return std::fclose(f.release()) == 0 ? rc : OS_RC_DISK_FULL;
}

} // namespace

extern "C" int32_t __cdecl String2File(const char *text, const char *path) noexcept
{
    // A null text is refused before the file is opened, so nothing is truncated for it.
    if (text == nullptr)
        return OS_RC_INVALID_ARG;
    if (path == nullptr)
        return OS_RC_CANNOT_OPEN_OUTPUT;
    osl::MallocPtr<char> chunk{static_cast<char *>(std::malloc(kChunk))};
    if (!chunk)
        return OS_RC_NO_MEMORY;
    // Written in place only where there is nothing to keep (a file this call made and could
    // not complete then goes again; a device is no file). A status query that failed
    // otherwise writes nothing.
    DWORD attrs = 0;
    const osl::files::WriteTarget target = osl::files::write_target(path, &attrs);
    if (target == osl::files::WriteTarget::kInPlace) {
        const int32_t rc = write_file(text, path, chunk.get());
        if (rc == OS_RC_DISK_FULL && os_is_file_exist(path))
            ::DeleteFileA(path);
        return rc;
    }
    if (target != osl::files::WriteTarget::kReplace)
        return OS_RC_CANNOT_OPEN_OUTPUT;
    // An existing file is replaced only by a complete one. A read-only file refuses, as its
    // opening for writing would.
    if ((attrs & FILE_ATTRIBUTE_READONLY) != 0)
        return OS_RC_CANNOT_OPEN_OUTPUT;
    osl::files::StagedFile staged;
    if (staged.create(path) != OS_RC_SUCCESS)
        return OS_RC_CANNOT_OPEN_OUTPUT;
    const int32_t rc = write_file(text, staged.path(), chunk.get());
    if (rc != OS_RC_SUCCESS && rc != OS_RC_MALFORMED)
        return rc;
    // The rename writes no data: only a volume out of room is a full disk; a file held or
    // refused cannot be opened for output.
    const int32_t committed = staged.commit(false);
    if (committed != OS_RC_SUCCESS)
        return committed == ERROR_DISK_FULL || committed == ERROR_HANDLE_DISK_FULL ? OS_RC_DISK_FULL
                                                                                   : OS_RC_CANNOT_OPEN_OUTPUT;
    return rc;
}
