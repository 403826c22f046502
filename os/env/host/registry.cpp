// Registry access: values read by key or by full path, values written, keys deleted.
#include "os/core/errors.h"
#include "os/core/handle.h"
#include "os/core/win32.h"
#include "os/env/host/os_host.h"
#include "os/str/mbcs.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

// The one Windows error these functions pass on in their own terms; any other failure
// takes the default of the step that failed (create, delete or write).
constexpr osl::Win32Status kWin32Status[] = {
    {ERROR_ACCESS_DENIED, OS_RC_REG_ACCESS},
};

int32_t status_for(LONG win32, int32_t step_default) noexcept
{
    return osl::status_for(kWin32Status, static_cast<DWORD>(win32), step_default);
}

struct RootName {
    const char *name;
    HKEY root;
};
const RootName kRoots[] = {
    {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
    {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {"HKEY_USERS", HKEY_USERS},
    {"HKEY_PERFORMANCE_DATA", HKEY_PERFORMANCE_DATA},
    {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
    {"HKEY_DYN_DATA", HKEY_DYN_DATA},
};

// Exact, case-sensitive names only; anything else is a null root that no open accepts.
HKEY root_from_name(const char *name) noexcept
{
    for (const RootName &r : kRoots)
        if (std::strcmp(r.name, name) == 0)
            return r.root;
    return nullptr;
}

bool is_string_type(DWORD type) noexcept
{
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// Expands buf (size bytes) in place. The system answers the size the expansion needs,
// terminator included; a larger answer means the working buffer holds a cut, unterminated
// text, which must never reach the caller.
int32_t expand_in_place(char *buf, int size) noexcept
{
    std::unique_ptr<char[]> expanded{new (std::nothrow) char[static_cast<size_t>(size)]};
    if (!expanded)
        return OS_RC_REG_OPEN;
    const DWORD needed = ::ExpandEnvironmentStringsA(buf, expanded.get(), static_cast<DWORD>(size));
    if (needed == 0)
        return OS_RC_REG_OPEN;
    if (needed > static_cast<DWORD>(size) || expanded[0] == '\0')
        return OS_RC_VALUE_TOO_LONG;
    std::memcpy(buf, expanded.get(), std::strlen(expanded.get()) + 1);
    return OS_RC_SUCCESS;
}

int32_t read_value(HKEY root, const char *sub_key, const char *value_name, char *buf, int size) noexcept
{
    osl::RegKey key;
    if (::RegOpenKeyExA(root, sub_key, 0, KEY_READ, key.put()) != ERROR_SUCCESS)
        return OS_RC_REG_OPEN;

    DWORD type = REG_NONE;
    DWORD len = static_cast<DWORD>(size);
    const LONG rc = ::RegQueryValueExA(key.get(), value_name, nullptr, &type,
                                       reinterpret_cast<BYTE *>(buf), &len);
    if (rc != ERROR_SUCCESS)
        return rc == ERROR_MORE_DATA ? OS_RC_VALUE_TOO_LONG : OS_RC_REG_OPEN;

    if (is_string_type(type)) {
        // A string may be stored without its terminator: one that fills the buffer exactly
        // has no room left for it, a shorter one gets it here.
        if (len > 0 && buf[len - 1] == '\0') {
            // terminated as stored
        } else if (len < static_cast<DWORD>(size)) {
            buf[len] = '\0';
        } else {
            return OS_RC_VALUE_TOO_LONG;
        }
    }
    if (type == REG_EXPAND_SZ)
        return expand_in_place(buf, size);
    return OS_RC_SUCCESS;
}

} // namespace

extern "C" int32_t __cdecl os_get_registry_value_by_key(HKEY root, const char *sub_key,
                                                       const char *value_name, char *buf, int size) noexcept
{
    if (buf == nullptr || size <= 0)
        return OS_RC_INVALID_ARG;
    buf[0] = '\0';
    const int32_t rc = read_value(root, sub_key, value_name, buf, size);
    if (rc != OS_RC_SUCCESS)
        buf[0] = '\0';                      // a failed read may leave part of the data behind
    return rc;
}

extern "C" int32_t __cdecl os_get_registry_value_by_full_path(const char *full_path, char *buf, int size) noexcept
{
    if (buf == nullptr || size <= 0)
        return OS_RC_INVALID_ARG;
    buf[0] = '\0';
    if (full_path == nullptr)
        return OS_RC_REG_OPEN;

    return osl::or_on_no_memory(OS_RC_NO_MEMORY, [&] {
        std::string copy{full_path};
        // Root name up to the first separator, value name after the last one, the key
        // between; a key name may hold double-byte characters with a 0x5C trail byte.
        char *root_end = nullptr;
        char *last = nullptr;
        for (char *p = &copy[0]; *p != '\0'; p += osl::str::mbs_len(p)) {
            if (*p != '\\')
                continue;
            if (root_end == nullptr)
                root_end = p;
            last = p;
        }
        if (root_end == nullptr || last == root_end)
            return OS_RC_REG_OPEN;
        *root_end = '\0';
        *last = '\0';
        return os_get_registry_value_by_key(root_from_name(copy.c_str()), root_end + 1, last + 1,
                                            buf, size);
    });
}

extern "C" int32_t __cdecl os_set_registry_value_by_key(HKEY root, const char *sub_key,
                                                       const char *value_name, const void *data,
                                                       int size, unsigned type) noexcept
{
    if (data == nullptr || size <= 0)
        return OS_RC_INVALID_ARG;

    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    osl::RegKey key;
    const LONG created = ::RegCreateKeyExA(root, sub_key, 0, nullptr, 0, KEY_ALL_ACCESS, &sa,
                                           key.put(), nullptr);
    if (created != ERROR_SUCCESS)
        return status_for(created, OS_RC_REG_CREATE);

    const LONG written = ::RegSetValueExA(key.get(), value_name, 0, type,
                                          static_cast<const BYTE *>(data), static_cast<DWORD>(size));
    if (written != ERROR_SUCCESS)
        return status_for(written, OS_RC_REG_WRITE);
    return OS_RC_SUCCESS;
}

extern "C" int32_t __cdecl os_delete_registry_key(HKEY root, const char *sub_key) noexcept
{
    const LONG rc = ::RegDeleteKeyA(root, sub_key);
    return rc == ERROR_SUCCESS ? OS_RC_SUCCESS : status_for(rc, OS_RC_REG_CREATE);
}
