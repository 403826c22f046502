// The service-manager calls of the launch service functions, through one table.
#include "service/scm.h"

namespace svc {

ScmCalls system_scm_calls() noexcept
{
    return ScmCalls{::OpenSCManagerW, ::OpenServiceW, ::CreateServiceW, ::StartServiceW,
                    ::ControlService, ::QueryServiceStatus, ::DeleteService, ::Sleep};
}

ScmCalls &scm() noexcept
{
    // Filled on first use, not at load time: DllMain stays trivial.
    static ScmCalls calls = system_scm_calls();
    return calls;
}

} // namespace svc
