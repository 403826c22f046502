// Initialisation and shutdown: the top layer, which sets up the layers below it in one order.
#include "os/core/handle.h"
#include "os/core/init/os_init.h"
#include "os/core/win32.h"
#include "os/env/retcode.h"
#include "os/env/timeofday.h"
#include "os/files/fileops/names.h"
#include "os/files/uniquename.h"
#include "os/msg/codec/escape.h"
#include "os/str/os_str.h"

#include <atomic>
#include <clocale>

namespace {

// Serialises shutdowns. A slim lock needs no construction or deletion, so nothing runs
// when the library is loaded or unloaded.
osl::SlimLock g_shutdown_lock;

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
    // Bottom up, each step ahead of what relies on it. The module name first, so that no
    // step resolves the default one; it is cut with the character state in force before
    // the locale is set. Then the locale and the character state, before any walk of text.
    // The decoder's table asks the system ANSI code page, which the locale does not change.
    // The time base, the thread's random sequence and the unique-name counter rely on
    // nothing set here.
    if (module_name != nullptr)
        osl::files::set_module_name(module_name);
    os_setlocale(LC_ALL, "");
    osl::msg::build_ansi_lead_table();
    osl::env::record_time_base();
    osl::env::retcode_startup();
    osl::files::seed_unique_counter();
    g_initialised = true;
    return OS_RC_SUCCESS;
}

extern "C" void __cdecl os_shutdown_yos_ifs(void) noexcept
{
    osl::ScopedLock<osl::SlimLock> hold(g_shutdown_lock);
    if (!g_initialised)
        return;
    osl::env::retcode_shutdown();
    g_initialised = false;
}
