// Replacing a caller's file in one step: a new file is made beside it under a temporary
// name and renamed over it only when complete, so the old file survives every failure.
#pragma once

#include "os/core/os_export.h"
#include "os/core/os_status.h"
#include "os/core/win32.h"

#include <cstdint>

namespace osl::files {

// Puts the file from in the place of the name to, in one step: afterwards to names either
// its old file or from's. A hard link is replaced as a name; the file it shares with other
// names is not written. A read-only to refuses (ERROR_ACCESS_DENIED) unless force, which
// clears the attribute for the replacement and puts it back on whatever keeps the old file.
// OS_RC_SUCCESS or the Windows error (ERROR_NOT_SAME_DEVICE when they are on two volumes).
int32_t replace_name(const char *from, const char *to, bool force) noexcept;

// How a file about to be written stands, asked of the system once.
enum class WriteTarget {
    kInPlace,    // nothing to keep: the system says the name is not there, or it is a device
    kReplace,    // an existing file (attributes in *attrs): replace it through a StagedFile
    kDirectory,  // a directory: opening it for writing fails as it always did
    kUnknown,    // the status query failed otherwise (its error stays the last): write nothing
};
WriteTarget write_target(const char *path, DWORD *attrs) noexcept;

// A file made beside a target, to be filled and then committed over the target; removed
// again when it goes out of scope uncommitted, read-only or not.
class StagedFile {
public:
    StagedFile() = default;
    ~StagedFile() { discard(); }
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    // Creates an empty file with a unique name in target's directory. OS_RC_SUCCESS or the
    // Windows error; target must stay valid until commit.
    int32_t create(const char *target) noexcept;

    const char *path() const noexcept { return path_; }

    // replace_name(path(), target, force); the staged file is the target's from then on.
    int32_t commit(bool force) noexcept;

    // Removes the staged file unless committed; a read-only one loses the attribute first.
    void discard() noexcept;

private:
    char path_[OS_PATH_SIZE] = "";  // empty: nothing staged
    const char *target_ = nullptr;
};

} // namespace osl::files
