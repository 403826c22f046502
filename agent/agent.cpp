// oagentservice: the agent as a Windows service.
//   -service   the launch service: runs until its stop event is set or the service
//              manager stops it. The event is "Global\<stop event name>", so an
//              uninstaller in any session finds it; with "NoPostfix", whose name has no
//              global form, it is the bare name (the same object in a service's session).
//   -validate  the validate service: reports running and ends two seconds later; its
//              start proves the account it runs under.
// Names come from the configuration file beside the program's directory, as the library
// derives them.
#include "os/core/handle.h"
#include "os/core/os_layer.h"
#include "service/identity.h"

#include <sddl.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

enum class Mode { service, validate };

constexpr DWORD kValidateLingerMs = 2000;   // how long the validate service stays running

struct Agent {
    Mode mode = Mode::service;
    svc::AgentIdentity id{};
    SERVICE_STATUS_HANDLE status_handle = nullptr;
    osl::KernelHandle stop_event;
};

Agent g_agent;      // one service per process: the dispatcher's callbacks find it here

void report(DWORD state, DWORD exit_code = NO_ERROR) noexcept
{
    SERVICE_STATUS status{};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state;
    status.dwControlsAccepted =
        state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
    status.dwWin32ExitCode = exit_code;
    status.dwWaitHint = state == SERVICE_STOP_PENDING || state == SERVICE_START_PENDING ? 3000 : 0;
    ::SetServiceStatus(g_agent.status_handle, &status);
}

DWORD WINAPI control_handler(DWORD control, DWORD, void *, void *)
{
    switch (control) {
    case SERVICE_CONTROL_STOP:
    case SERVICE_CONTROL_SHUTDOWN:
        report(SERVICE_STOP_PENDING);
        ::SetEvent(g_agent.stop_event.get());
        return NO_ERROR;
    case SERVICE_CONTROL_INTERROGATE:
        return NO_ERROR;
    default:
        return ERROR_CALL_NOT_IMPLEMENTED;
    }
}

// The stop event, open to the local system and administrators: a service's default
// security would let an administrator's uninstaller see it but not set it. Removal never
// tries the global form under "NoPostfix", so then the event has the bare name.
HANDLE create_stop_event(const svc::AgentIdentity &id) noexcept
{
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, FALSE};
    osl::LocalMem descriptor;
    if (::ConvertStringSecurityDescriptorToSecurityDescriptorA(
            "D:(A;;GA;;;SY)(A;;GA;;;BA)", SDDL_REVISION_1, &sa.lpSecurityDescriptor, nullptr))
        descriptor.reset(sa.lpSecurityDescriptor);
    return ::CreateEventW(&sa, TRUE, FALSE, id.no_postfix ? id.stop_event : id.global_stop_event);
}

void WINAPI service_main(DWORD, wchar_t **)
{
    g_agent.status_handle = ::RegisterServiceCtrlHandlerExW(
        g_agent.mode == Mode::service ? g_agent.id.service_name : g_agent.id.validate_name,
        control_handler, nullptr);
    if (g_agent.status_handle == nullptr)
        return;
    if (g_agent.mode == Mode::validate) {
        report(SERVICE_RUNNING);
        // Stay running a moment: Wine's service manager reads the state only after it wakes
        // from the start, and a service already stopped by then fails the start with 1053.
        ::Sleep(kValidateLingerMs);
        report(SERVICE_STOPPED);
        return;
    }

    report(SERVICE_START_PENDING);
    g_agent.stop_event.reset(create_stop_event(g_agent.id));
    if (!g_agent.stop_event) {
        report(SERVICE_STOPPED, ::GetLastError());
        return;
    }
    report(SERVICE_RUNNING);
    ::WaitForSingleObject(g_agent.stop_event.get(), INFINITE);
    report(SERVICE_STOPPED);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2 || (std::strcmp(argv[1], "-service") != 0 && std::strcmp(argv[1], "-validate") != 0)) {
        std::fprintf(stderr, "usage: oagentservice -service | -validate\n");
        return 2;
    }
    g_agent.mode = std::strcmp(argv[1], "-service") == 0 ? Mode::service : Mode::validate;

    // Wide throughout: the agent may lie in a folder beyond the ANSI code page.
    std::wstring dir;
    if (!svc::my_program_dir(dir) || !svc::derive_identity(dir.c_str(), false, g_agent.id)) {
        std::fprintf(stderr, "oagentservice: cannot derive the service names from %s\n",
                     "..\\dat\\orv_agent.cfg");
        return 1;
    }

    wchar_t *name = g_agent.mode == Mode::service ? g_agent.id.service_name : g_agent.id.validate_name;
    SERVICE_TABLE_ENTRYW table[] = {{name, service_main}, {nullptr, nullptr}};
    if (!::StartServiceCtrlDispatcherW(table)) {
        std::fprintf(stderr, "oagentservice: runs only as a service started by the service "
                             "control manager (error %lu)\n", ::GetLastError());
        return 1;
    }
    return 0;
}
