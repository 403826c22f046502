// Whether the launch service is installed.
#include "os/core/handle.h"
#include "os/files/os_files.h"
#include "service/identity.h"
#include "service/launch_service.h"
#include "service/scm.h"

// A null root names no installation: answering 0 beats guessing one.
extern "C" int WINAPI IsServiceInstalledEx(const char *install_root)
{
    if (install_root == nullptr)
        return 0;
    char exe_dir[svc::kPathSize];
    svc::AgentIdentity id;
    if (!osl::format_to(exe_dir, "%s\\bin", install_root) || !svc::derive_identity(exe_dir, false, id))
        return 0;

    osl::ServiceHandle manager{svc::scm().open_manager(nullptr, nullptr, SC_MANAGER_ALL_ACCESS)};
    if (!manager)
        return 0;
    // The access removal asks for: "installed" means "removable by this caller".
    osl::ServiceHandle service{svc::scm().open_service(manager.get(), id.service_name,
                                                       DELETE | SERVICE_STOP | SERVICE_QUERY_STATUS)};
    return service ? 1 : 0;
}

extern "C" int WINAPI IsServiceInstalled(void)
{
    char dir[svc::kPathSize];
    char root[svc::kPathSize];
    if (os_get_my_module_dir_name(nullptr, dir, sizeof dir) != 0
        || !osl::format_to(root, "%s\\..", dir))
        return 0;
    return IsServiceInstalledEx(root);
}
