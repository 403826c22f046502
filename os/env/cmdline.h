// Command lines and small services: what the wrappers decide before calling the system.
#pragma once

#include "os/core/win32.h"

namespace osl::env {

// The system's sleep for a span in milliseconds: -1 is INFINITE, the system's own "wait
// forever", which callers pass on purpose; any other negative span is no wait at all.
constexpr DWORD sleep_span(int milliseconds) noexcept
{
    return milliseconds == -1 ? INFINITE : milliseconds > 0 ? static_cast<DWORD>(milliseconds) : 0;
}

} // namespace osl::env
