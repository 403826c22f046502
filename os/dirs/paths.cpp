#include "os/core/os_layer.h"

#include <cctype>
#include <cstring>

extern "C" int __cdecl os_is_absolute_path_name(const char *path)
{
    if (path == nullptr)
        return 0;
    const size_t len = std::strlen(path);
    if (len < 2)
        return 0;
    if (path[0] == '\\' && path[1] == '\\')
        return 1;
    // A drive colon is never a trail byte, so the letter before it is a character of its own.
    return std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' ? 1 : 0;
}

extern "C" int __cdecl os_is_unc_path(const char *path)
{
    return path != nullptr && path[0] == '\\' && path[1] == '\\' ? 1 : 0;
}
