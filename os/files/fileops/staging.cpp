// Replacing files in one step: the staged file beside the target and the rename over it.
#include "os/files/fileops/staging.h"

#include "os/core/errors.h"
#include "os/core/handle.h"
#include "os/core/win32.h"
#include "os/dirs/paths/pathwalk.h"
#include "os/dirs/paths/roots.h"

#include <cstring>

namespace osl::files {

namespace {

bool replace(const char *from, const char *to) noexcept
{
    // No MOVEFILE_COPY_ALLOWED: across volumes the system would copy into the target in
    // place, and a copy that fails halfway would leave it cut.
    return ::MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0;
}

// The directory part of target, spelled so that the system's temporary-name call puts the
// new file beside target: "dir\" kept with its separator, "C:" as "C:." (the system would
// make "C:" the root), no directory as ".".
bool directory_of(const char *target, char (&dir)[OS_PATH_SIZE]) noexcept
{
    const char *sep = osl::dirs::last_of(target, '\\');
    const char *slash = osl::dirs::last_of(target, '/');
    if (slash != nullptr && (sep == nullptr || slash > sep))
        sep = slash;
    std::size_t len = 0;
    const char *tail = ".";
    if (sep != nullptr) {
        len = static_cast<std::size_t>(sep - target) + 1;
        tail = "";
    } else if (target[0] != '\0' && target[1] == ':') {
        len = 2;
    }
    if (len + 2 > sizeof dir)
        return false;
    std::memcpy(dir, target, len);
    std::strcpy(dir + len, tail);
    return true;
}

// Gives the file info describes (by its id, on the volume of the file beside) the
// attributes attrs.
void restore_attributes(const char *beside, const BY_HANDLE_FILE_INFORMATION &info, DWORD attrs) noexcept
{
    osl::FileHandle volume{::CreateFileA(beside, FILE_READ_ATTRIBUTES,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, 0, nullptr)};
    if (!volume)
        return;
    FILE_ID_DESCRIPTOR id{};
    id.dwSize = sizeof id;
    id.Type = FileIdType;
    id.FileId.QuadPart = (static_cast<LONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    osl::FileHandle old{::OpenFileById(volume.get(), &id, FILE_WRITE_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, 0)};
    if (!old)
        return;
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = attrs;
    ::SetFileInformationByHandle(old.get(), FileBasicInfo, &basic, sizeof basic);
}

} // namespace

int32_t replace_name(const char *from, const char *to, bool force) noexcept
{
    if (replace(from, to))
        return OS_RC_SUCCESS;
    const int32_t error = osl::last_win32();
    const DWORD attrs = ::GetFileAttributesA(to);
    if (!force || error != ERROR_ACCESS_DENIED || attrs == INVALID_FILE_ATTRIBUTES
        || (attrs & FILE_ATTRIBUTE_READONLY) == 0 || (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return error;
    // The attribute belongs to the file, not the name: when another hard link still names
    // the old file, it gets the attribute back after the rename, found by its file id. No
    // handle stays open across the rename: Windows refuses to replace an open file.
    BY_HANDLE_FILE_INFORMATION info{};
    bool linked = false;
    {
        osl::FileHandle old{::CreateFileA(to, FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, 0, nullptr)};
        linked = old && ::GetFileInformationByHandle(old.get(), &info) && info.nNumberOfLinks > 1;
    }
    if (!::SetFileAttributesA(to, attrs & ~FILE_ATTRIBUTE_READONLY))
        return error;
    if (replace(from, to)) {
        if (linked)
            restore_attributes(to, info, attrs);
        return OS_RC_SUCCESS;
    }
    const int32_t again = osl::last_win32();
    ::SetFileAttributesA(to, attrs);
    return again;
}

WriteTarget write_target(const char *path, DWORD *attrs) noexcept
{
    *attrs = ::GetFileAttributesA(path);
    const DWORD why = *attrs == INVALID_FILE_ATTRIBUTES ? ::GetLastError() : 0;
    const bool device = osl::or_on_no_memory(false, [&] { return osl::dirs::has_device_component(path); });
    if (device || why == ERROR_FILE_NOT_FOUND || why == ERROR_PATH_NOT_FOUND)
        return WriteTarget::kInPlace;
    if (*attrs == INVALID_FILE_ATTRIBUTES) {
        ::SetLastError(why);    // the caller reports the query's failure
        return WriteTarget::kUnknown;
    }
    return (*attrs & FILE_ATTRIBUTE_DIRECTORY) != 0 ? WriteTarget::kDirectory : WriteTarget::kReplace;
}

int32_t StagedFile::create(const char *target) noexcept
{
    discard();
    char dir[OS_PATH_SIZE];
    if (!directory_of(target, dir))
        return ERROR_FILENAME_EXCED_RANGE;
    if (::GetTempFileNameA(dir, "~lw", 0, path_) == 0) {
        path_[0] = '\0';
        return osl::last_win32();
    }
    target_ = target;
    return OS_RC_SUCCESS;
}

int32_t StagedFile::commit(bool force) noexcept
{
    const int32_t rc = replace_name(path_, target_, force);
    if (rc == OS_RC_SUCCESS)
        path_[0] = '\0';
    return rc;
}

void StagedFile::discard() noexcept
{
    if (path_[0] == '\0')
        return;
    // A failed first attempt is retried without the read-only attribute (a copy of a
    // read-only source has it).
    if (!::DeleteFileA(path_)) {
        ::SetFileAttributesA(path_, FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileA(path_);
    }
    path_[0] = '\0';
}

} // namespace osl::files
