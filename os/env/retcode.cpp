// Return-code texts: the text of a status code from the layer's catalog, or of a system
// error code from the system's message table.
#include "os/env/retcode.h"

#include "os/core/handle.h"
#include "os/core/win32.h"
#include "os/env/os_env.h"
#include "os/msg/os_msg.h"
#include "os/str/mbcs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace osl::env {

namespace {

const char kCatalogVersion[] = "6.0";
constexpr DWORD kSystemTextSize = 512;

// A slim lock needs no creation or deletion, so texts can be asked for before the layer's
// initialisation and after its shutdown without touching a deleted critical section.
osl::SlimLock g_lock;
msg_catalog *g_catalog = nullptr;   // loaded on first use, under g_lock
bool g_shut_down = false;           // under g_lock
char g_catalog_name[OS_PATH_SIZE] = "yosifs_msg";   // under g_lock

using Exclusive = osl::ScopedLock<osl::SlimLock>;

// The catalog text of a layer code into text; the catalog is loaded when needed.
void layer_text(int32_t code, char *text, int lang)
{
    msg_catalog *once = nullptr;
    msg_catalog **cat = g_shut_down ? &once : &g_catalog;
    if (*cat == nullptr) {
        const int32_t rc = os_load_msgs(cat, g_catalog_name, kCatalogVersion, lang);
        if (rc != OS_RC_SUCCESS) {
            // Nothing is kept, so the next request tries again.
            const char *form = rc == OS_RC_CANNOT_OPEN ? "Can't Open the messages file: %s."
                                                       : "Error in reading %s.";
            std::snprintf(text, kSystemTextSize, form, g_catalog_name);
            return;
        }
    }
    // The texts take no parameters; null arguments make a stray reference show a
    // placeholder rather than read what was never passed.
    char *msg = nullptr;
    const int32_t rc = os_format_msg(*cat, code, nullptr, 0, -1, &msg,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (rc == OS_RC_SUCCESS) {
        // Bounded like the system texts: a longer catalog text is cut at a character.
        const size_t n = osl::str::fit_chars(msg, kSystemTextSize - 1);
        std::memcpy(text, msg, n);
        text[n] = '\0';
    } else
        std::snprintf(text, kSystemTextSize, "Error: Invalid params for ret code: %d",
                      static_cast<int>(code));
    os_format_msg_free(&msg);
    if (once != nullptr)
        os_free_msgs(&once);
}

void system_text(int32_t code, char *text, int lang)
{
    const DWORD langid = lang == OS_LANG_ENGLISH && os_get_os_lang() != OS_LANG_ENGLISH
                             ? MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)
                             : MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT);
    // Inserts stay as written: there are no arguments to put in them.
    ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                     static_cast<DWORD>(code), langid, text, kSystemTextSize, nullptr);
}

} // namespace

void retcode_startup() noexcept
{
    std::srand(static_cast<unsigned>(::GetCurrentProcessId()));
}

void retcode_shutdown() noexcept
{
    Exclusive lock(g_lock);
    os_free_msgs(&g_catalog);
    g_shut_down = true;
}

void retcode_set_catalog(const char *name) noexcept
{
    Exclusive lock(g_lock);
    os_free_msgs(&g_catalog);
    std::snprintf(g_catalog_name, sizeof g_catalog_name, "%s", name);
}

} // namespace osl::env

extern "C" void __cdecl os_get_ret_code_string(int code, char *text, int lang) noexcept
{
    if (text == nullptr)
        return;
    osl::env::Exclusive lock(osl::env::g_lock);
    if (os_rc_is_layer_code(code))
        osl::env::layer_text(code, text, lang);
    else
        osl::env::system_text(code, text, lang);
}
