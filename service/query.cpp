// Whether the launch service is installed.
#include "os/core/errors.h"
#include "os/core/handle.h"
#include "service/identity.h"
#include "service/launch_service.h"
#include "service/scm.h"
#include "service/text.h"

#include <string>

namespace {

// A null root names no installation: answering 0 beats guessing one.
int is_installed(const wchar_t *install_root)
{
    if (install_root == nullptr)
        return 0;
    svc::AgentIdentity id;
    // The identity comes from the bin subdirectory of the root: a root of "C:\App" is checked as
    // "C:\App\bin". A path that reaches kPathSize is refused before derive_identity sees it.
    const std::wstring exe_dir = std::wstring(install_root) + L"\\bin";
    if (exe_dir.size() >= svc::kPathSize || !svc::derive_identity(exe_dir.c_str(), false, id))
        return 0;

    osl::ServiceHandle manager{svc::scm().open_manager(nullptr, nullptr, SC_MANAGER_ALL_ACCESS)};
    // Any refusal here or at the service open answers 0, so a caller without the needed rights
    // sees the service as not installed.
    if (!manager)
        return 0;
    // The access removal asks for: "installed" means "removable by this caller".
    osl::ServiceHandle service{svc::scm().open_service(manager.get(), id.service_name,
                                                       DELETE | SERVICE_STOP | SERVICE_QUERY_STATUS)};
    return service ? 1 : 0;
}

} // namespace

extern "C" int WINAPI IsServiceInstalledExW(const wchar_t *install_root)
{
    // The 0 handed to or_on_no_memory is the same answer as "not installed".
    return osl::or_on_no_memory(0, [&] { return is_installed(install_root); });
}

extern "C" int WINAPI IsServiceInstalledEx(const char *install_root)
{
    if (install_root == nullptr)
        return 0;
    return osl::or_on_no_memory(0, [&] { return is_installed(svc::from_ansi(install_root).c_str()); });
}

extern "C" int WINAPI IsServiceInstalled(void)
{
    return osl::or_on_no_memory(0, [&] {
        std::wstring dir;
        // The parent of the program's own directory becomes the root, so "C:\App\bin" is checked
        // as "C:\App\bin\..\bin", which is the same bin directory.
        return svc::my_program_dir(dir) ? is_installed((dir + L"\\..").c_str()) : 0;
    });
}
