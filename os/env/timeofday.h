// Time of day: the clock's process-wide state, the VMware backdoor protocol, and the seams
// through which tests replace the machine (the backdoor's register access and the clocks).
#pragma once

#include <cstdint>

namespace osl::env {

// The backdoor's register record, loaded into the registers before the access and stored
// back after it, in this order.
struct BackdoorRegs {
    uint32_t eax;
    uint32_t ebx;
    uint32_t ecx;
    uint32_t edx;
    uint32_t esi;
    uint32_t edi;
};

constexpr uint32_t kBackdoorMagic = 0x564D5868;    // "VMXh"
constexpr uint32_t kBackdoorPort = 0x5658;
constexpr uint32_t kBackdoorGetVersion = 10;
constexpr uint32_t kBackdoorGetTime = 23;          // seconds in eax, microseconds in ebx
constexpr uint32_t kBackdoorGetFullTime = 46;      // seconds in esi:edx, microseconds in ebx

// Where the clock reaches the machine. The members start as the real calls; tests point
// them at fakes of a hypervisor, a counter or a clock.
struct TimeSources {
    bool (*backdoor)(BackdoorRegs &regs);   // one access; false when it faulted, regs as loaded
    bool (*counter)(int64_t &count);        // the performance counter
    uint64_t (*system_filetime)();          // 100 ns since 1601; 0 when the clock fails
};
TimeSources &time_sources() noexcept;

// Process-wide clock state. Plain stores, no lock: concurrent first calls compute and store
// the same values, and the doubles are single 8-byte SSE stores.
struct TimeState {
    double base_time;           // seconds since 1970 at start-up; 0 before it
    double frequency;           // counter counts per second; 0 when absent or abandoned
    int64_t counter_base;       // counter reading taken with base_time
    double last_fine;           // last accepted counter time, the floor of every result
    int32_t switch_consulted;   // the registry switch has been read
    int32_t coarse_only;        // the registry switch said "1"
    int32_t vmw_setting;        // agent attributes file: -1 unread, else 0 or 1
    int32_t vmw_decision;       // use the host's time: -1 undecided, else 0 or 1
    int32_t backdoor_present;   // -1 unknown, else 0 or 1
};
TimeState &time_state() noexcept;

// Records the base time and the counter base; the layer's initialisation calls it.
void record_time_base() noexcept;

// The system clock as seconds and microseconds since 1970; false when the clock fails.
bool system_clock_reading(uint32_t &seconds, uint32_t &micros) noexcept;

// Whether the VMware backdoor answers; decided once, cached in the state.
bool backdoor_present() noexcept;

// The host's time in microseconds since 1970 through the backdoor, 0 when the reading fails
// (no positive seconds, or an access that faulted and so answered nothing).
uint64_t host_time_micros() noexcept;

// VmWareTimeSupport of the agent attributes file found from module_dir, which is
// "<module_dir>\..\config\" or else "<module_dir>\..\..\config\": 1 unless the value is
// "false" (any case) or no file or key is found. Not cached: the caller caches.
int32_t read_vmw_time_setting(const char *module_dir) noexcept;

// Seconds since 1970 from the host time or the system clock; -1 when that source fails.
double coarse_clock() noexcept;

} // namespace osl::env
