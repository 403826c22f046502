// OS identification: the type ids, their names and families, and the running system's type
// and version.
#include "os/env/sys/ostype.h"

#include "os/core/win32.h"
#include "os/env/sys/os_sys.h"

#include <cstdio>

namespace osl::env {

namespace {

struct OsType {
    const char *name;
    uint32_t mask;
};

// Indexed by OS type id; callers store and exchange the ids, so they never change. A
// family's mask is the union of its members' bits.
constexpr OsType kOsTypes[] = {
    {"Unknown", 0x000000},
    {"WIN16", 0x000002},
    {"WIN95", 0x000004},
    {"WINNT", 0x000008},
    {"OS2", 0x000010},
    {"SOLARIS", 0x000020},
    {"HPUX", 0x000040},
    {"AIX", 0x000080},
    {"UNIX_SV", 0x000100},
    {"OSF1", 0x000200},
    {"SUNOS", 0x000400},
    {"LINUX", 0x000800},
    {"UNIX", 0x000FE0},             // types 5 to 11
    {"WIN32", 0xFF000C},            // types 2, 3 and 16 to 23
    {"Windows", 0xFF000E},          // WIN16 and WIN32
    {"All", 0xFF0FFE},              // every single system
    {"WIN98", 0x010000},
    {"WIN2000", 0x020000},
    {"WINXP", 0x040000},
    {"WIN2003", 0x080000},
    {"Windows Vista", 0x100000},
    {"Windows 7", 0x200000},
    {"Windows 2008", 0x400000},
    {"Windows 2008 R2", 0x800000},
};
constexpr uint32_t kTypeCount = sizeof kOsTypes / sizeof kOsTypes[0];
static_assert(kTypeCount == 24);

// Detected once per process; 0 means not yet (or the last attempt failed).
uint32_t g_current_type = 0;
char g_current_version[20] = "";

} // namespace

// The rules cover every record the system has ever answered; on the systems the DLL loads on
// (Vista and later) only the NT records of major version 6 and above occur.
Detection classify_version(const VersionRecord &v) noexcept
{
    const bool workstation = v.product_type == VER_NT_WORKSTATION;
    const auto pick = [](bool cond, uint32_t yes, uint32_t no) { return cond ? yes : no; };
    switch (v.platform) {
    case VER_PLATFORM_WIN32_WINDOWS:
        return {pick(v.major > 4 || (v.major == 4 && v.minor != 0), OS_TYPE_WIN98, OS_TYPE_WIN95),
                true};
    case VER_PLATFORM_WIN32_NT:
        if (v.major <= 4)
            return {OS_TYPE_WINNT, true};
        if (v.major == 5) {
            switch (v.minor) {
            case 0: return {OS_TYPE_WIN2000, true};
            case 1: return {OS_TYPE_WINXP, true};
            case 2: return {OS_TYPE_WIN2003, true};
            default: return {OS_TYPE_WIN32, true};
            }
        }
        if (v.major == 6) {
            switch (v.minor) {
            case 0: return {pick(workstation, OS_TYPE_VISTA, OS_TYPE_WIN2008), true};
            case 1: return {pick(workstation, OS_TYPE_WIN7, OS_TYPE_WIN2008R2), true};
            default: return {OS_TYPE_WIN32, true};
            }
        }
        return {OS_TYPE_WIN32, true};   // later systems stay "WIN32"
    default:
        return {OS_TYPE_WIN32, false};
    }
}

} // namespace osl::env

using osl::env::kOsTypes;
using osl::env::kTypeCount;

extern "C" const char *__cdecl os_get_os_str_from_type(unsigned type) noexcept
{
    return type < kTypeCount ? kOsTypes[type].name : nullptr;
}

extern "C" int __cdecl os_is_sub_type(unsigned type, unsigned family) noexcept
{
    if (type == 0 || type >= kTypeCount || family >= kTypeCount)
        return 0;
    const uint32_t mask = kOsTypes[type].mask;
    return (mask & kOsTypes[family].mask) == mask ? 1 : 0;
}

extern "C" unsigned __cdecl os_get_current_os_type(void) noexcept
{
    using namespace osl::env;
    if (g_current_type != 0)
        return g_current_type;
    g_current_type = OS_TYPE_WIN32;     // an undecided system stays "WIN32"

    OSVERSIONINFOEXA info{};
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
    if (!::GetVersionExA(reinterpret_cast<OSVERSIONINFOA *>(&info))) {
        g_current_type = 0;             // the next call tries again
        g_current_version[0] = '\0';
        return 0;
    }
    const Detection d = classify_version({info.dwPlatformId, info.dwMajorVersion,
                                          info.dwMinorVersion, info.wProductType});
    if (d.has_version)
        std::snprintf(g_current_version, sizeof g_current_version, "%u.%u",
                      static_cast<unsigned>(info.dwMajorVersion),
                      static_cast<unsigned>(info.dwMinorVersion));
    g_current_type = d.type;
    return g_current_type;
}

extern "C" const char *__cdecl os_get_current_os_version(void) noexcept
{
    if (osl::env::g_current_version[0] == '\0')
        os_get_current_os_type();
    return osl::env::g_current_version;
}
