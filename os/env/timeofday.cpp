#include "os/env/timeofday.h"

#include "os/core/format.h"
#include "os/core/handle.h"
#include "os/core/win32.h"
#include "os/dirs/os_dirs.h"
#include "os/env/os_env.h"
#include "os/files/os_files.h"

#include <sys/timeb.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

// The backdoor access: load the record into the registers, one `in eax, dx`, store the
// registers back. Written out in assembly because the access clobbers every general register
// and the fault handler below must know the exact address of the `in`.
extern "C" void lw_backdoor_access(osl::env::BackdoorRegs *regs);
extern "C" const unsigned char lw_backdoor_in[];

__asm__(
    ".text\n"
    ".p2align 4\n"
    "_lw_backdoor_access:\n"
    "    pushl %ebx\n"
    "    pushl %esi\n"
    "    pushl %edi\n"
    "    pushl %ebp\n"
    "    movl 20(%esp), %ebp\n"
    "    movl 0(%ebp), %eax\n"
    "    movl 4(%ebp), %ebx\n"
    "    movl 8(%ebp), %ecx\n"
    "    movl 12(%ebp), %edx\n"
    "    movl 16(%ebp), %esi\n"
    "    movl 20(%ebp), %edi\n"
    "_lw_backdoor_in:\n"
    "    inl %dx, %eax\n"
    "    movl %eax, 0(%ebp)\n"
    "    movl %ebx, 4(%ebp)\n"
    "    movl %ecx, 8(%ebp)\n"
    "    movl %edx, 12(%ebp)\n"
    "    movl %esi, 16(%ebp)\n"
    "    movl %edi, 20(%ebp)\n"
    "    popl %ebp\n"
    "    popl %edi\n"
    "    popl %esi\n"
    "    popl %ebx\n"
    "    ret\n");

namespace osl::env {

namespace {

constexpr uint64_t kFiletimeEpoch1970 = 116444736000000000ULL;  // 100 ns from 1601 to 1970
constexpr double kMaxCounterDrift = 0.2;                       // seconds
constexpr size_t kAttribsPathSize = 360;

thread_local bool t_backdoor_faulted = false;    // the handler skipped this thread's access

// Outside a virtual machine `in` is privileged and faults in user mode (Windows reports a
// privileged instruction, some hypervisors an access violation). Only a fault at our own
// instruction is taken: it is skipped, so the registers go back unchanged and the caller
// sees no answer.
LONG CALLBACK skip_faulting_backdoor(EXCEPTION_POINTERS *info)
{
    const DWORD code = info->ExceptionRecord->ExceptionCode;
    CONTEXT *ctx = info->ContextRecord;
    if (ctx->Eip != reinterpret_cast<DWORD>(lw_backdoor_in))
        return EXCEPTION_CONTINUE_SEARCH;
    if (code != EXCEPTION_PRIV_INSTRUCTION && code != EXCEPTION_ACCESS_VIOLATION)
        return EXCEPTION_CONTINUE_SEARCH;
    ctx->Eip += 1;                          // `in eax, dx` is the one byte 0xED
    t_backdoor_faulted = true;
    return EXCEPTION_CONTINUE_EXECUTION;
}

bool real_backdoor(BackdoorRegs &regs)
{
    // Installed around each access rather than for the process: the library may be
    // unloaded, and a handler left behind would point into freed code.
    osl::VectoredHandler guard{::AddVectoredExceptionHandler(1, skip_faulting_backdoor)};
    if (!guard)
        return false;                       // no handler, no access: reads as absent
    t_backdoor_faulted = false;
    lw_backdoor_access(&regs);
    return !t_backdoor_faulted;
}

bool real_counter(int64_t &count)
{
    LARGE_INTEGER li;
    if (!::QueryPerformanceCounter(&li))
        return false;
    count = li.QuadPart;
    return true;
}

uint64_t real_system_filetime()
{
    FILETIME ft;
    ::GetSystemTimeAsFileTime(&ft);
    return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

TimeSources g_sources = {real_backdoor, real_counter, real_system_filetime};

TimeState g_state = {0.0, 0.0, 0, 0.0, 0, 0, -1, -1, -1};

BackdoorRegs backdoor_request(uint32_t command)
{
    BackdoorRegs r{};
    r.eax = kBackdoorMagic;
    r.ecx = command;
    r.edx = kBackdoorPort;
    return r;
}

// The clock's switches are compared with the runtime rather than os_stricmp: the clock may
// be read before the layer's locale is set, when the layer's folding table is still empty,
// and the decisions made then hold for the whole process.
bool ascii_iequal(const char *value, const char *keyword)
{
    return ::_stricmp(value, keyword) == 0;
}

// The registry switch that pins the clock to the coarse source on machines whose counter
// misbehaves in ways the drift check does not catch.
bool tick_count_only_switch()
{
    static const char kPath[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvandel\\Debug\\TickCountOnly";
    char value[1024];
    return os_get_registry_value_by_full_path(kPath, value, sizeof value) == OS_RC_SUCCESS &&
           ascii_iequal(value, "1");
}

int32_t vmw_time_setting()
{
    if (g_state.vmw_setting < 0) {
        char module_dir[OS_PATH_SIZE];
        g_state.vmw_setting =
            os_get_module_dir_name(module_dir) != nullptr ? read_vmw_time_setting(module_dir) : 0;
    }
    return g_state.vmw_setting;
}

int32_t vmw_decision()
{
    if (g_state.vmw_decision < 0)
        g_state.vmw_decision = backdoor_present() && vmw_time_setting() == 1 ? 1 : 0;
    return g_state.vmw_decision;
}

// The larger of the coarse reading and the last fine time: a clock that steps back, or a
// source that fails (-1), never makes the result fall below what was already returned.
// A last fine time of 0 means none yet: a failed source then stays -1 rather than 1970.
double coarse_floor(double coarse)
{
    return coarse > g_state.last_fine || g_state.last_fine == 0.0 ? coarse : g_state.last_fine;
}

} // namespace

TimeSources &time_sources() noexcept { return g_sources; }

TimeState &time_state() noexcept { return g_state; }

bool system_clock_reading(uint32_t &seconds, uint32_t &micros) noexcept
{
    const uint64_t ft = g_sources.system_filetime();
    if (ft == 0)
        return false;
    const uint64_t since_1970 = ft - kFiletimeEpoch1970;
    seconds = static_cast<uint32_t>(since_1970 / 10000000);
    micros = static_cast<uint32_t>(since_1970 % 10000000 / 10);
    return true;
}

void record_time_base() noexcept
{
    uint32_t sec = 0;
    uint32_t usec = 0;
    if (system_clock_reading(sec, usec))
        g_state.base_time = sec + usec / 1000000.0;
    LARGE_INTEGER freq;
    int64_t count = 0;
    if (::QueryPerformanceFrequency(&freq) && freq.QuadPart != 0 && g_sources.counter(count)) {
        g_state.counter_base = count;
        g_state.frequency = static_cast<double>(freq.QuadPart);
    } else {
        g_state.frequency = 0.0;
    }
}

bool backdoor_present() noexcept
{
    if (g_state.backdoor_present < 0) {
        BackdoorRegs r = backdoor_request(kBackdoorGetVersion);
        r.ebx = 0xA9B2A797;                 // anything but the magic, which the host echoes
        g_sources.backdoor(r);              // a fault leaves ebx as sent: absent
        g_state.backdoor_present = r.ebx == kBackdoorMagic ? 1 : 0;
    }
    return g_state.backdoor_present == 1;
}

uint64_t host_time_micros() noexcept
{
    // A faulting access leaves eax as the magic and edx as the port, which would read as
    // a full-time answer of 22104 seconds: a fault is no reading.
    BackdoorRegs r = backdoor_request(kBackdoorGetFullTime);
    if (!g_sources.backdoor(r))
        return 0;
    uint64_t seconds;
    if (r.eax == kBackdoorMagic) {
        seconds = (static_cast<uint64_t>(r.esi) << 32) | r.edx;
    } else {
        // Older hosts do not know the full-time command; the 32-bit one answers in eax.
        r.eax = kBackdoorMagic;
        r.ecx = kBackdoorGetTime;
        r.edx = kBackdoorPort;
        if (!g_sources.backdoor(r))
            return 0;
        seconds = r.eax;
    }
    if (static_cast<int64_t>(seconds) <= 0)
        return 0;
    return seconds * 1000000u + r.ebx;
}

int32_t read_vmw_time_setting(const char *module_dir) noexcept
{
    // A path that does not fit is refused: cut, it could name some other file.
    char path[kAttribsPathSize];
    if (!osl::format_to(path, "%s%s", module_dir, "\\..\\config\\o_agent_attribs.cfg") ||
        os_is_file_exist(path) == 0) {
        if (!osl::format_to(path, "%s%s", module_dir, "\\..\\..\\config\\o_agent_attribs.cfg") ||
            os_is_file_exist(path) == 0)
            return 0;
    }
    char value[kAttribsPathSize];
    ::GetPrivateProfileStringA("General", "VmWareTimeSupport", "false", value, sizeof value,
                               path);
    return ascii_iequal(value, "false") ? 0 : 1;
}

double coarse_clock() noexcept
{
    if (vmw_decision() == 1) {
        os_timeval tv;
        os_gettimeofday(&tv, nullptr);
        if (tv.tv_sec == 0)
            return -1.0;
        return static_cast<uint32_t>(tv.tv_sec) + static_cast<uint32_t>(tv.tv_usec) / 1000000.0;
    }
    uint32_t sec = 0;
    uint32_t usec = 0;
    if (!system_clock_reading(sec, usec))
        return -1.0;
    return sec + usec / 1000000.0;
}

} // namespace osl::env

extern "C" double __cdecl os_double_gettimeofday(void) noexcept
{
    osl::env::TimeState &s = osl::env::time_state();
    if (__atomic_load_n(&s.switch_consulted, __ATOMIC_ACQUIRE) == 0) {
        // The answer is stored before the flag that says it is there: a thread that sees
        // the flag must never read the answer's old value.
        const int32_t coarse = osl::env::tick_count_only_switch() ? 1 : 0;
        __atomic_store_n(&s.coarse_only, coarse, __ATOMIC_RELAXED);
        __atomic_store_n(&s.switch_consulted, 1, __ATOMIC_RELEASE);
        if (coarse != 0)
            return osl::env::coarse_clock();
    }
    if (__atomic_load_n(&s.coarse_only, __ATOMIC_RELAXED) != 0)
        return osl::env::coarse_clock();
    if (s.frequency == 0.0)
        return osl::env::coarse_floor(osl::env::coarse_clock());

    int64_t count = 0;
    if (!osl::env::time_sources().counter(count)) {
        const double r = osl::env::coarse_clock();
        s.frequency = 0.0;
        return osl::env::coarse_floor(r);
    }
    const double t = static_cast<double>(count - s.counter_base) / s.frequency + s.base_time;
    const double r = osl::env::coarse_clock();
    if (std::fabs(t - r) > osl::env::kMaxCounterDrift) {
        s.frequency = 0.0;                  // abandoned for good: it drifts or jumped
        return osl::env::coarse_floor(r);
    }
    s.last_fine = t;
    return t;
}

extern "C" int __cdecl os_gettimeofday(os_timeval *tv, void *tz) noexcept
{
    (void)tz;
    if (tv == nullptr)
        return 0;
    if (osl::env::vmw_decision() == 1) {
        const uint64_t u = osl::env::host_time_micros();
        tv->tv_sec = static_cast<int32_t>(static_cast<uint32_t>(u / 1000000));
        tv->tv_usec = static_cast<int32_t>(u % 1000000);
        return 0;
    }
    const double x = os_double_gettimeofday();
    if (x < 0.0) {
        // Every source failed: zero, like a failed host reading, not a negative fraction.
        tv->tv_sec = 0;
        tv->tv_usec = 0;
        return 0;
    }
    const uint32_t sec = static_cast<uint32_t>(static_cast<int64_t>(x));
    tv->tv_sec = static_cast<int32_t>(sec);
    tv->tv_usec = static_cast<int32_t>((x - sec) * 1000000.0);
    return 0;
}

extern "C" int __cdecl os_millisec_from_start_of_run(void) noexcept
{
    const double ms = (os_double_gettimeofday() - osl::env::time_state().base_time) * 1000.0 + 0.5;
    // Cut to 32 bits: before start-up this counts from 1970, far beyond an int.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(ms)));
}

extern "C" void __cdecl os_set_time_zoon_accordingly(void) noexcept
{
    if (std::getenv("TZ") == nullptr)
        return;
    _tzset();
    struct _timeb now;
    _ftime(&now);
    long offset = _timezone;                // seconds west of UTC, standard time
    if (now.dstflag != 0) {
        TIME_ZONE_INFORMATION tzi;
        ::GetTimeZoneInformation(&tzi);
        offset += tzi.DaylightBias * 60;
    }
    char sign = '+';
    if (offset < 0) {
        sign = '-';
        offset = -offset;
    }
    // The runtime copies what _putenv is given, so a local buffer outlives nothing it must.
    char text[60];
    std::snprintf(text, sizeof text, "TZ=GMT%c%02ld:%02ld:%02ld", sign, offset / 3600,
                  offset % 3600 / 60, offset % 60);
    _putenv(text);
    _tzset();
}

extern "C" int __cdecl os_vmw_is_supported(void) noexcept
{
    return osl::env::vmw_decision();
}
