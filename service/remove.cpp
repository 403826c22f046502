// Removing the launch service: its registry record, the agent's stop signal, and the
// service, once it has stopped.
#include "service/remove.h"

#include "os/core/errors.h"
#include "os/core/handle.h"
#include "service/identity.h"
#include "service/launch_service.h"
#include "service/scm.h"
#include "service/text.h"

#include <string>

namespace svc {

namespace {

// The directory named by the caller, which must exist, or the process's own.
bool resolve_exe_dir(const wchar_t *dir, std::wstring &out)
{
    if (dir != nullptr && *dir != L'\0') {
        const DWORD attributes = ::GetFileAttributesW(dir);
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            return false;
        out = dir;
        return true;
    }
    return my_program_dir(out);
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

int remove_service(const wchar_t *dir)
{
    std::wstring exe_dir;
    AgentIdentity id;
    if (!resolve_exe_dir(dir, exe_dir) || !derive_identity(exe_dir.c_str(), false, id))
        return -1;

    // The record may never have been written; the agent may not be running.
    ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, id.registry_key);
    SignalAgentStop(exe_dir.c_str());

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

int SignalAgentStop(const wchar_t *dir) noexcept
{
    return osl::or_on_no_memory(0, [&] {
        std::wstring exe_dir;
        AgentIdentity id;
        if (!resolve_exe_dir(dir, exe_dir) || !derive_identity(exe_dir.c_str(), false, id))
            return 0;
        osl::KernelHandle event{::OpenEventW(EVENT_ALL_ACCESS, FALSE, id.stop_event)};
        // An agent running as a service in another session created its event globally.
        if (!event && !id.no_postfix)
            event.reset(::OpenEventW(EVENT_ALL_ACCESS, FALSE, id.global_stop_event));
        if (!event)
            return 0;
        return ::SetEvent(event.get()) ? 1 : 0;
    });
}

} // namespace svc

extern "C" int WINAPI RemoveLaunchServiceExW(const wchar_t *exe_dir)
{
    return osl::or_on_no_memory(-1, [&] { return svc::remove_service(exe_dir); });
}

extern "C" int WINAPI RemoveLaunchServiceEx(const char *exe_dir)
{
    return osl::or_on_no_memory(-1, [&] {
        const std::wstring dir = svc::from_ansi(exe_dir);
        return svc::remove_service(exe_dir != nullptr ? dir.c_str() : nullptr);
    });
}

extern "C" int WINAPI RemoveLaunchService(void)
{
    return RemoveLaunchServiceEx(nullptr);
}
