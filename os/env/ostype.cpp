// OS type names read back: the one lookup over the type table that compares as the string
// layer does, so it stands above it.
#include "os/env/os_env.h"
#include "os/str/os_str.h"

extern "C" unsigned __cdecl os_get_os_type_from_str(const char *name) noexcept
{
    if (name == nullptr || *name == '\0')
        return OS_TYPE_UNKNOWN;
    for (unsigned t = 0; os_get_os_str_from_type(t) != nullptr; ++t)
        if (os_stricmp(name, os_get_os_str_from_type(t)) == 0)
            return t;
    return OS_TYPE_UNKNOWN;
}
