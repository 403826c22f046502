// Return-code texts and small services: the text of a status code or a system error code,
// argument-vector release, and wrappers over the runtime's time and random functions.
#include "os/env/retcode.h"

#include "os/core/os_layer.h"
#include "os/core/win32.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace osl::env {

namespace {

// A slim lock needs no creation or deletion, so texts can be asked for before the layer's
// initialisation and after its shutdown without touching a deleted critical section.
SRWLOCK g_lock = SRWLOCK_INIT;
bool g_shut_down = false;           // under g_lock

struct Exclusive {
    Exclusive() { ::AcquireSRWLockExclusive(&g_lock); }
    ~Exclusive() { ::ReleaseSRWLockExclusive(&g_lock); }
    Exclusive(const Exclusive &) = delete;
    Exclusive &operator=(const Exclusive &) = delete;
};

} // namespace

void retcode_startup() noexcept
{
    std::srand(static_cast<unsigned>(::GetCurrentProcessId()));
}

void retcode_shutdown() noexcept
{
    Exclusive lock;
    g_shut_down = true;
}

} // namespace osl::env

extern "C" void __cdecl os_free_cmdline_argc_argv(int *count, char ***vector)
{
    if (count == nullptr)
        return;
    const int n = *count;
    *count = 0;
    if (vector == nullptr || *vector == nullptr)
        return;
    for (int i = 0; i < n; ++i) {
        std::free((*vector)[i]);
        (*vector)[i] = nullptr;
    }
    std::free(*vector);
    *vector = nullptr;
}

extern "C" void __cdecl os_free_cmdline_argv(int count, char ***vector)
{
    os_free_cmdline_argc_argv(&count, vector);
}

extern "C" char *__cdecl os_asctime(const struct tm *t)
{
    return std::asctime(t);
}

extern "C" char *__cdecl os_ctime32(const __time32_t *t)
{
    return _ctime32(t);
}

extern "C" char *__cdecl os_ctime64(const __time64_t *t)
{
    return _ctime64(t);
}

extern "C" struct tm *__cdecl os_gmtime32(const __time32_t *t)
{
    return _gmtime32(t);
}

extern "C" struct tm *__cdecl os_gmtime64(const __time64_t *t)
{
    return _gmtime64(t);
}

extern "C" struct tm *__cdecl os_localtime32(const __time32_t *t)
{
    return _localtime32(t);
}

extern "C" struct tm *__cdecl os_localtime64(const __time64_t *t)
{
    return _localtime64(t);
}

extern "C" void __cdecl os_srand(unsigned seed)
{
    std::srand(seed);
}

extern "C" int __cdecl os_rand(void)
{
    return std::rand();
}
