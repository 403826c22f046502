// lwctl argv, df
#include "commands.h"
#include "output.h"

#include "os/core/os_layer.h"
#include "service/text.h"

#include <clocale>
#include <string>

namespace lwctl {

int cmd_argv(const Invocation &inv)
{
    std::string line;
    // The layer works on narrow text, so the wide argument is converted first; if it cannot be,
    // the command fails.
    if (!ansi_argument(inv.args[0], line))
        return kExitFailed;
    // The user's default locale (the empty name) is selected before the layer splits the line.
    os_setlocale(LC_ALL, "");
    unsigned count = 0;
    char **vector = nullptr;
    const int32_t rc = os_convert_cmdline_to_argv(line.c_str(), &count, &vector);
    if (rc != OS_RC_SUCCESS) {
        err({L"lwctl: ", status_text(rc), L"\n"});
        return kExitFailed;
    }
    struct Release {            // the layer's vector goes back to the layer on every path
        unsigned count;
        char **vector;
        ~Release()
        {
            // The layer's release takes the count as an int, by address.
            int n = static_cast<int>(count);
            os_free_cmdline_argc_argv(&n, &vector);
        }
    } release{count, vector};
    std::wstring text;
    // One argument per line, converted back from ANSI and written in a single call.
    for (unsigned i = 0; i < count; ++i)
        text += svc::from_ansi(vector[i]) + L"\n";
    out({text});
    return kExitOk;
}

int cmd_df(const Invocation &inv)
{
    std::string path;
    if (!ansi_argument(inv.args[0], path))
        return kExitFailed;
    // A negative result is the failure the message below describes; any other value is printed as
    // it is.
    const int free_k = os_get_free_disk_space(path.c_str());
    if (free_k < 0) {
        err({L"lwctl: no free space for '", inv.args[0], L"' (not an absolute path on a drive, "
             L"or the query failed)\n"});
        return kExitFailed;
    }
    out({std::to_wstring(free_k), L"\n"});
    return kExitOk;
}

} // namespace lwctl
