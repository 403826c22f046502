// The C runtime's time, random and number functions and the system's sleep, as exports:
// the runtime of the DLL is msvcrt, which need not be the caller's.
#include "os/env/sys/runtime.h"

#include "os/env/sys/os_sys.h"

#include <cstdlib>
#include <ctime>

extern "C" char *__cdecl os_asctime(const struct tm *t) noexcept
{
    return std::asctime(t);
}

extern "C" char *__cdecl os_ctime32(const __time32_t *t) noexcept
{
    return _ctime32(t);
}

extern "C" char *__cdecl os_ctime64(const __time64_t *t) noexcept
{
    return _ctime64(t);
}

extern "C" struct tm *__cdecl os_gmtime32(const __time32_t *t) noexcept
{
    return _gmtime32(t);
}

extern "C" struct tm *__cdecl os_gmtime64(const __time64_t *t) noexcept
{
    return _gmtime64(t);
}

extern "C" struct tm *__cdecl os_localtime32(const __time32_t *t) noexcept
{
    return _localtime32(t);
}

extern "C" struct tm *__cdecl os_localtime64(const __time64_t *t) noexcept
{
    return _localtime64(t);
}

extern "C" void __cdecl os_srand(unsigned seed) noexcept
{
    std::srand(seed);
}

extern "C" int __cdecl os_rand(void) noexcept
{
    return std::rand();
}

extern "C" char *__cdecl os_itoa(int value, char *buf, int radix) noexcept
{
    if (buf == nullptr)
        return nullptr;
    // The runtime refuses other radixes through its invalid-parameter handler.
    if (radix < 2 || radix > 36) {
        buf[0] = '\0';
        return buf;
    }
    return ::_itoa(value, buf, radix);
}

extern "C" char *__cdecl os_ltoa(long value, char *buf) noexcept
{
    return buf != nullptr ? ::_ltoa(value, buf, 10) : nullptr;
}

extern "C" int32_t __cdecl os_sleep(int milliseconds) noexcept
{
    ::Sleep(osl::env::sleep_span(milliseconds));
    return OS_RC_SUCCESS;
}
