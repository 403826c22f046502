// Removal internals: the agent's stop signal and the bound of the stop wait.
#pragma once

#include "os/core/win32.h"

namespace svc {

constexpr DWORD kStopPollMs = 1000;     // pause between status queries while stopping
constexpr int kStopWaitPolls = 30;      // at most 30 pauses: an uninstaller never hangs

// Sets the running agent's stop event, named from the configuration beside dir (null or
// empty: the calling process's executable directory); without "NoPostfix" the global name
// is tried when the session's is not found. 1 when an event was found and set, else 0.
int SignalAgentStop(const wchar_t *dir) noexcept;

} // namespace svc
