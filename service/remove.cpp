// Removing the launch service: its registry record, the agent's stop signal, and the
// service, once it has stopped.
#include "service/remove.h"

#include "os/core/handle.h"
#include "os/dirs/os_dirs.h"
#include "os/env/os_env.h"
#include "os/files/os_files.h"
#include "service/identity.h"
#include "service/launch_service.h"
#include "service/scm.h"

namespace svc {

namespace {

// The directory named by the caller, which must exist, or the process's own.
bool resolve_exe_dir(const char *dir, char (&out)[kPathSize]) noexcept
{
    if (dir != nullptr && *dir != '\0')
        return os_is_dir_exist(dir) && osl::format_to(out, "%s", dir);
    return os_get_my_module_dir_name(nullptr, out, sizeof out) == 0;
}

// Waits while the service reports stop-pending, polling once per pause. A service still
// stopping after the last pause is deleted anyway: the manager removes it once it stops.
void wait_while_stopping(SC_HANDLE service) noexcept
{
    SERVICE_STATUS status{};
    for (int polls = 0; polls < kStopWaitPolls; ++polls) {
        scm().sleep(kStopPollMs);
        if (!scm().query_status(service, &status) || status.dwCurrentState != SERVICE_STOP_PENDING)
            return;
    }
}

int remove_service(const char *dir) noexcept
{
    char exe_dir[kPathSize];
    AgentIdentity id;
    if (!resolve_exe_dir(dir, exe_dir) || !derive_identity(exe_dir, false, id))
        return -1;

    // The record may never have been written; the agent may not be running.
    os_delete_registry_key(HKEY_LOCAL_MACHINE, id.registry_key);
    SignalAgentStop(exe_dir);

    osl::ServiceHandle manager{scm().open_manager(nullptr, nullptr, SC_MANAGER_ALL_ACCESS)};
    if (!manager)
        return -1;
    osl::ServiceHandle service{scm().open_service(manager.get(), id.service_name,
                                                  DELETE | SERVICE_STOP | SERVICE_QUERY_STATUS)};
    if (!service)
        return -1;
    // Refused when the service is not running: then there is nothing to wait for.
    SERVICE_STATUS status{};
    if (scm().control_service(service.get(), SERVICE_CONTROL_STOP, &status))
        wait_while_stopping(service.get());
    scm().delete_service(service.get());
    return 0;
}

} // namespace

int SignalAgentStop(const char *dir) noexcept
{
    char exe_dir[kPathSize];
    AgentIdentity id;
    if (!resolve_exe_dir(dir, exe_dir) || !derive_identity(exe_dir, false, id))
        return 0;
    osl::KernelHandle event{::OpenEventA(EVENT_ALL_ACCESS, FALSE, id.stop_event)};
    // An agent running as a service in another session created its event globally.
    if (!event && !id.no_postfix)
        event.reset(::OpenEventA(EVENT_ALL_ACCESS, FALSE, id.global_stop_event));
    if (!event)
        return 0;
    return ::SetEvent(event.get()) ? 1 : 0;
}

} // namespace svc

extern "C" int WINAPI RemoveLaunchServiceEx(const char *exe_dir)
{
    return svc::remove_service(exe_dir);
}

extern "C" int WINAPI RemoveLaunchService(void)
{
    return RemoveLaunchServiceEx(nullptr);
}
