// Where message boxes go: os_setnopopups checks the file's directory, making it when
// missing, and hands the file to the message-box sink below.
#include "os/dirs/os_dirs.h"
#include "os/env/os_env.h"
#include "os/env/sys/msgbox.h"
#include "os/files/fileops/os_fileops.h"

#include <cstring>

extern "C" int __cdecl os_setnopopups(const char *path) noexcept
{
    if (!os_is_valid_dir_name(path) || std::strlen(path) >= OS_PATH_SIZE)
        return OS_RC_BAD_DIR_NAME;
    char dir[OS_PATH_SIZE] = "";
    if (os_get_dir_name(path, dir) == nullptr)
        return OS_RC_BAD_DIR_NAME;   // no directory to create from
    // An existing directory is taken as it is: directory creation refuses a drive root,
    // and a file right in one (C:\msgs.txt) is as good a place as any.
    if (dir[0] == '\0' || !os_is_dir_exist(dir)) {
        const int rc = os_mkdir(dir);
        if (rc != OS_RC_SUCCESS)
            return rc;
    }
    if (!os_is_dir_mode(dir, 2))
        return OS_RC_DIR_NOT_WRITABLE;

    osl::env::redirect_messages(path);
    return OS_RC_SUCCESS;
}
