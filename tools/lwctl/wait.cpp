/*
 * Polls a service's status until it reaches a goal state, a failure state or a time bound; it also
 * parses --timeout and names service states. system_wait_calls binds the real status query, clock
 * and sleep to one service handle. wait_for_state uses only those three calls, so the same loop
 * runs against a test's clock. Each pass reads first and checks the bound after, so the result
 * carries the last status read.
 */
#include "wait.h"

#include <algorithm>

namespace lwctl {

namespace {

// One day in seconds, the largest --timeout parse_timeout accepts.
constexpr uint64_t kMaxTimeoutSeconds = 24 * 60 * 60;

DWORD poll_interval(DWORD wait_hint)
{
    // A tenth of the hint, kept between 100 ms and 1 s: a hint of 30000 gives 1000, a hint of 0
    // gives 100.
    return std::clamp<DWORD>(wait_hint / 10, 100, 1000);
}

} // namespace

WaitCalls system_wait_calls(SC_HANDLE service)
{
    return WaitCalls{
        [service](SERVICE_STATUS_PROCESS &status) -> DWORD {
            DWORD needed = 0;
            // The structure's own size is the buffer, so needed is not used.
            return ::QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO,
                                          reinterpret_cast<BYTE *>(&status), sizeof status, &needed)
                ? ERROR_SUCCESS : ::GetLastError();
        },
        [] { return static_cast<uint64_t>(::GetTickCount64()); },
        [](DWORD ms) { ::Sleep(ms); },
    };
}

WaitResult wait_for_state(DWORD goal, DWORD failed, uint64_t timeout_ms, const WaitCalls &calls)
{
    const uint64_t start = calls.now_ms();
    // Starts as query_failed, so a read error returns with the outcome already set.
    WaitResult r{WaitOutcome::query_failed, {}, ERROR_SUCCESS};
    for (;;) {
        r.error = calls.query(r.status);
        if (r.error != ERROR_SUCCESS)
            return r;
        if (r.status.dwCurrentState == goal) {
            r.outcome = WaitOutcome::reached;
            return r;
        }
        if (failed != 0 && r.status.dwCurrentState == failed) {
            r.outcome = WaitOutcome::failed;
            return r;
        }
        // Elapsed time, not a count of reads: on a loaded machine a pause lasts longer than
        // asked, and the bound must still hold.
        const uint64_t elapsed = calls.now_ms() - start;
        if (elapsed >= timeout_ms) {
            r.outcome = WaitOutcome::timed_out;
            return r;
        }
        // The pause is cut to what is left: with 250 ms left and a 1000 ms interval it sleeps 250,
        // then reads once more at the bound.
        calls.pause(static_cast<DWORD>(
            std::min<uint64_t>(poll_interval(r.status.dwWaitHint), timeout_ms - elapsed)));
    }
}

bool parse_timeout(const wchar_t *text, uint64_t &ms)
{
    uint64_t seconds = 0;
    if (text == nullptr || *text == L'\0')
        return false;
    for (const wchar_t *p = text; *p != L'\0'; ++p) {
        if (*p < L'0' || *p > L'9')
            return false;
        seconds = seconds * 10 + static_cast<uint64_t>(*p - L'0');
        // Checked after each digit, so the product never overflows: "86401" fails at its last
        // digit.
        if (seconds > kMaxTimeoutSeconds)
            return false;
    }
    ms = seconds * 1000;
    return true;
}

const wchar_t *state_name(DWORD state)
{
    switch (state) {
    case SERVICE_STOPPED: return L"stopped";
    case SERVICE_START_PENDING: return L"start pending";
    case SERVICE_STOP_PENDING: return L"stop pending";
    case SERVICE_RUNNING: return L"running";
    case SERVICE_CONTINUE_PENDING: return L"continue pending";
    case SERVICE_PAUSE_PENDING: return L"pause pending";
    case SERVICE_PAUSED: return L"paused";
    default: return L"unknown";
    }
}

} // namespace lwctl
