// lwctl's bounded wait for the launch service, on a scripted service and a clock of the
// test's own: no real service and no real time.
#include "wait.h"

#include <gtest/gtest.h>

#include <numeric>
#include <ostream>
#include <utility>
#include <vector>

namespace {

using lwctl::WaitOutcome;

// A service whose states follow a script, one per status read (the last one repeats), on a
// clock that only the pauses move. stretch > 1 stands for a loaded machine, where a pause
// lasts longer than asked.
struct ScriptedService {
    ScriptedService(std::vector<DWORD> s, DWORD hint = 0, unsigned slow = 1)
        : states(std::move(s)), wait_hint(hint), stretch(slow) {}

    std::vector<DWORD> states;
    DWORD wait_hint;
    unsigned stretch;
    std::size_t fail_at_read = 0;           // 1-based; 0: every read succeeds
    uint64_t clock = 5'000'000;             // not 0: the wait must measure from where it stands
    std::size_t reads = 0;
    std::vector<DWORD> pauses;

    lwctl::WaitCalls calls()
    {
        return {
            [this](SERVICE_STATUS_PROCESS &s) -> DWORD {
                ++reads;
                if (reads == fail_at_read)
                    return ERROR_ACCESS_DENIED;
                s = {};
                s.dwCurrentState = states[std::min(reads, states.size()) - 1];
                s.dwWaitHint = wait_hint;
                return ERROR_SUCCESS;
            },
            [this] { return clock; },
            [this](DWORD ms) {
                pauses.push_back(ms);
                clock += uint64_t{ms} * stretch;
            },
        };
    }
};

constexpr DWORD kRun = SERVICE_RUNNING;
constexpr DWORD kStop = SERVICE_STOPPED;
constexpr DWORD kStartPending = SERVICE_START_PENDING;
constexpr DWORD kStopPending = SERVICE_STOP_PENDING;

struct Case {
    const char *name;
    DWORD goal;
    DWORD failed;                   // the state that ends the wait unsuccessfully, 0: none
    std::vector<DWORD> states;
    DWORD wait_hint;
    unsigned stretch;
    uint64_t timeout_ms;
    WaitOutcome outcome;
    DWORD last_state;
    std::size_t reads;
};

const Case kCases[] = {
    {"AlreadyRunning", kRun, kStop, {kRun}, 0, 1, 30000, WaitOutcome::reached, kRun, 1},
    {"StartPendingThenRunning", kRun, kStop, {kStartPending, kStartPending, kStartPending, kRun}, 0, 1,
     30000, WaitOutcome::reached, kRun, 4},
    // The agent ended during its start: reported at once, not after the bound.
    {"StartEndsStopped", kRun, kStop, {kStartPending, kStop}, 0, 1, 30000, WaitOutcome::failed, kStop, 2},
    // Reads at 0, 100, ..., 2000 ms, and the last one at the bound itself, 50 ms later.
    {"StuckStartPending", kRun, kStop, {kStartPending}, 0, 1, 2050, WaitOutcome::timed_out,
     kStartPending, 22},
    {"ZeroTimeoutReadsOnce", kRun, kStop, {kStartPending}, 0, 1, 0, WaitOutcome::timed_out, kStartPending, 1},
    // Until the agent has handled a stop request the service still reports running.
    {"StopThroughRunning", kStop, 0, {kRun, kStopPending, kStopPending, kStop}, 0, 1, 30000,
     WaitOutcome::reached, kStop, 4},
    {"StopStuckRunning", kStop, 0, {kRun}, 0, 1, 1000, WaitOutcome::timed_out, kRun, 11},
    // A tenth of the agent's wait hint between reads: 0, 500, ..., 2000 ms.
    {"PacedByWaitHint", kRun, kStop, {kStartPending}, 5000, 1, 2000, WaitOutcome::timed_out,
     kStartPending, 5},
    {"HintCappedAtOneSecond", kRun, kStop, {kStartPending}, 600000, 1, 3000, WaitOutcome::timed_out,
     kStartPending, 4},
    // Pauses five times as long as asked: the bound is time, not a number of reads.
    {"LoadedMachine", kStop, 0, {kStopPending}, 0, 5, 2000, WaitOutcome::timed_out, kStopPending, 5},
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class Wait : public testing::TestWithParam<Case> {};

TEST_P(Wait, EndsAsTheServiceAndTheClockSay)
{
    const Case &c = GetParam();
    ScriptedService service{c.states, c.wait_hint, c.stretch};
    const uint64_t start = service.clock;
    const lwctl::WaitResult r = lwctl::wait_for_state(c.goal, c.failed, c.timeout_ms, service.calls());
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.status.dwCurrentState, c.last_state);
    EXPECT_EQ(service.reads, c.reads);
    // No pause reaches past the bound: the wait asks for at most the time left.
    EXPECT_LE(std::accumulate(service.pauses.begin(), service.pauses.end(), uint64_t{0}), c.timeout_ms);
    if (c.stretch == 1 && c.outcome == WaitOutcome::timed_out) {
        EXPECT_EQ(service.clock - start, c.timeout_ms);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Wait, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &i) { return i.param.name; });

TEST(WaitQuery, AFailedReadEndsTheWaitWithItsError)
{
    ScriptedService service{{kStartPending}};
    service.fail_at_read = 2;
    const lwctl::WaitResult r = lwctl::wait_for_state(kRun, kStop, 30000, service.calls());
    EXPECT_EQ(r.outcome, WaitOutcome::query_failed);
    EXPECT_EQ(r.error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(service.reads, 2u);
}

TEST(Timeout, TakesWholeSecondsUpToADay)
{
    const struct {
        const wchar_t *text;
        bool ok;
        uint64_t ms;
    } cases[] = {
        {L"30", true, 30000},
        {L"0", true, 0},
        {L"007", true, 7000},
        {L"86400", true, 86400000},
        {L"86401", false, 0},
        {L"18446744073709551617", false, 0},    // wraps a 64-bit count to 1
        {L"", false, 0},
        {L"-1", false, 0},
        {L"+5", false, 0},
        {L" 5", false, 0},
        {L"1.5", false, 0},
        {L"30s", false, 0},
        {L"\x0663", false, 0},                  // ARABIC-INDIC DIGIT THREE: no ASCII digit
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        uint64_t ms = 12345;
        EXPECT_EQ(lwctl::parse_timeout(c.text, ms), c.ok);
        EXPECT_EQ(ms, c.ok ? c.ms : 12345u);
    }
}

} // namespace
