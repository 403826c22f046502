// lwctl argv, df
#include "os/core/os_layer.h"
#include "commands.h"

#include <clocale>
#include <cstdio>

namespace lwctl {

int cmd_argv(int, char **argv)
{
    os_setlocale(LC_ALL, "");
    unsigned count = 0;
    char **vector = nullptr;
    const int32_t rc = os_convert_cmdline_to_argv(argv[0], &count, &vector);
    if (rc != OS_RC_SUCCESS) {
        std::fprintf(stderr, "lwctl: %s\n", status_text(rc).c_str());
        return kExitFailed;
    }
    for (unsigned i = 0; i < count; ++i)
        std::printf("%s\n", vector[i]);
    int n = static_cast<int>(count);
    os_free_cmdline_argc_argv(&n, &vector);
    return kExitOk;
}

int cmd_df(int, char **argv)
{
    const int free_k = os_get_free_disk_space(argv[0]);
    if (free_k < 0) {
        std::fprintf(stderr, "lwctl: no free space for '%s' (not an absolute path on a drive, "
                             "or the query failed)\n", argv[0]);
        return kExitFailed;
    }
    std::printf("%d\n", free_k);
    return kExitOk;
}

} // namespace lwctl
