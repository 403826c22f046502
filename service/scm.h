// The service-manager calls of the launch service functions, reached through one table so
// that tests can stand in for the outcomes Wine cannot produce (a refused logon, a service
// stuck in stop-pending). Everything else calls the system directly.
#pragma once

#include "os/core/win32.h"

namespace svc {

struct ScmCalls {
    decltype(&::OpenSCManagerW) open_manager;
    decltype(&::OpenServiceW) open_service;
    decltype(&::CreateServiceW) create_service;
    decltype(&::StartServiceW) start_service;
    decltype(&::ControlService) control_service;
    decltype(&::QueryServiceStatus) query_status;
    decltype(&::DeleteService) delete_service;
    decltype(&::Sleep) sleep;       // the stop wait's pause
};

// The process-wide table; it holds the system's functions unless a test replaced them.
ScmCalls &scm() noexcept;

// The system's functions, for restoring the table.
ScmCalls system_scm_calls() noexcept;

} // namespace svc
