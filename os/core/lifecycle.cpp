#include "os/core/handle.h"
#include "os/core/os_layer.h"
#include "os/core/win32.h"
#include "os/env/retcode.h"
#include "os/env/timeofday.h"
#include "os/files/names.h"
#include "os/files/uniquename.h"
#include "os/msg/escape.h"

#include <atomic>
#include <clocale>

namespace {

// A critical section that spins briefly before it sleeps. The spin count is set through a
// looked-up SetCriticalSectionSpinCount, so systems without that call still get the lock.
class SpinningCriticalSection {
public:
    SpinningCriticalSection() noexcept
    {
        ::InitializeCriticalSection(&cs_);
        using SetSpin = DWORD(WINAPI *)(LPCRITICAL_SECTION, DWORD);
        if (HMODULE k32 = ::GetModuleHandleA("Kernel32.dll"))
            if (auto set_spin = osl::proc_cast<SetSpin>(
                    ::GetProcAddress(k32, "SetCriticalSectionSpinCount")))
                set_spin(&cs_, 4000);
    }
    ~SpinningCriticalSection() { ::DeleteCriticalSection(&cs_); }
    SpinningCriticalSection(const SpinningCriticalSection &) = delete;
    SpinningCriticalSection &operator=(const SpinningCriticalSection &) = delete;
    void lock() noexcept { ::EnterCriticalSection(&cs_); }
    void unlock() noexcept { ::LeaveCriticalSection(&cs_); }

private:
    CRITICAL_SECTION cs_;
};

// Constructed when the library is loaded and destroyed when it is unloaded; the loader
// runs both, so DllMain needs no code of its own.
SpinningCriticalSection g_shutdown_lock;

// Set by the first initialisation and never cleared: the layer is initialised at most once
// per process, even after a shutdown. The exchange also keeps two racing first calls from
// both running the set-up.
std::atomic<bool> g_ever_initialised{false};
bool g_initialised = false;                 // between initialisation and shutdown

} // namespace

extern "C" int __cdecl os_init_yos_ifs(const char *module_name) noexcept
{
    if (g_ever_initialised.exchange(true))
        return 0;
    if (module_name != nullptr)
        osl::files::set_module_name(module_name);
    os_setlocale(LC_ALL, "");
    osl::msg::build_lead_byte_table();      // after the locale: it follows the code page
    osl::env::record_time_base();
    osl::env::retcode_startup();
    osl::files::seed_unique_counter();
    g_initialised = true;
    return OS_RC_SUCCESS;
}

extern "C" void __cdecl os_shutdown_yos_ifs(void) noexcept
{
    osl::ScopedLock<SpinningCriticalSection> hold(g_shutdown_lock);
    if (!g_initialised)
        return;
    osl::env::retcode_shutdown();
    g_initialised = false;
}
