// lwctl pack | unpack | tmpdir
#include "os/core/os_layer.h"
#include "commands.h"

#include <clocale>
#include <cstdio>

namespace lwctl {

namespace {

// The layer's text for a status code, for the error line.
int failed(const char *what, int32_t rc)
{
    std::fprintf(stderr, "lwctl: %s failed (0x%lX): %s\n", what,
                 static_cast<unsigned long>(static_cast<uint32_t>(rc)), status_text(rc).c_str());
    return kExitFailed;
}

} // namespace

int cmd_pack(int, char **argv)
{
    os_setlocale(LC_ALL, "");       // names may hold double-byte characters
    const int32_t rc = os_dir2file(argv[0], argv[1], 0);
    return rc == OS_RC_SUCCESS ? kExitOk : failed("pack", rc);
}

int cmd_unpack(int, char **argv)
{
    os_setlocale(LC_ALL, "");
    const int32_t rc = os_file2dir(argv[0], argv[1]);
    return rc == OS_RC_SUCCESS ? kExitOk : failed("unpack", rc);
}

int cmd_tmpdir(int, char **)
{
    os_setlocale(LC_ALL, "");
    char temp[OS_PATH_SIZE];
    char persist[OS_PATH_SIZE];
    if (os_get_tmp_dir(-1, 0, temp) == nullptr) {
        std::fprintf(stderr, "lwctl: no usable temporary directory\n");
        return kExitFailed;
    }
    std::printf("temporary: %s\n", temp);
    if (os_create_persistent_dir(persist) == nullptr) {
        std::fprintf(stderr, "lwctl: the persistent directory cannot be created\n");
        return kExitFailed;
    }
    std::printf("persistent: %s\n", persist);
    return kExitOk;
}

} // namespace lwctl
