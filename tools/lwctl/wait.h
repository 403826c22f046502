// Waiting for the launch service to reach a state within a time bound. The status query,
// the clock and the pause are parameters, so the bound is tested on a clock of the test's
// own instead of on real time.
#pragma once

#include "os/core/win32.h"

#include <cstdint>
#include <functional>

namespace lwctl {

struct WaitCalls {
    std::function<DWORD(SERVICE_STATUS_PROCESS &)> query;  // ERROR_SUCCESS or the Win32 error
    std::function<uint64_t()> now_ms;                      // a clock that never goes back
    std::function<void(DWORD)> pause;                      // sleeps about that many milliseconds
};

// QueryServiceStatusEx on service, GetTickCount64 and Sleep.
WaitCalls system_wait_calls(SC_HANDLE service);

enum class WaitOutcome {
    reached,        // the service is in the goal state
    failed,         // it went to the state that ends the transition (a start that stopped)
    timed_out,      // the bound passed with the service in another state
    query_failed,   // its status could not be read
};

struct WaitResult {
    WaitOutcome outcome;
    SERVICE_STATUS_PROCESS status;  // the last status read
    DWORD error;                    // the query's error, for query_failed
};

// Reads the status until the service is in goal, or in failed (0: no such state), or until
// timeout_ms have passed since the call, reading once more at the bound. Pauses between
// reads follow the service's wait hint (a tenth, from 100 ms to 1 s) and never reach past
// the bound.
WaitResult wait_for_state(DWORD goal, DWORD failed, uint64_t timeout_ms, const WaitCalls &calls);

// The seconds of --timeout, a whole decimal number up to a day, as milliseconds; false for
// anything else.
bool parse_timeout(const wchar_t *text, uint64_t &ms);

// "running", "stop pending", ...; "unknown" for a value the system does not define.
const wchar_t *state_name(DWORD state);

} // namespace lwctl
