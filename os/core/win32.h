// The one place that includes <windows.h>; every internal source includes this instead.
// _WIN32_WINNT, the oldest Windows the DLL runs on, is a compile definition of the build.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif

#include <windows.h>

#include <cstdint>

namespace osl {

// GetLastError() as a layer result. Call it right after the failing call.
inline int32_t last_win32() { return static_cast<int32_t>(::GetLastError()); }

// Casts a looked-up procedure to its real type without tripping -Wcast-function-type.
template <typename Fn>
inline Fn proc_cast(FARPROC p)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(p));
}

// A kernel32 function that older systems lack, looked up in the module already mapped (no
// static import, so the DLL still loads there). Null when this system has none.
template <typename Fn>
inline Fn kernel32_proc(const char *name)
{
    const HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
    return kernel != nullptr ? proc_cast<Fn>(::GetProcAddress(kernel, name)) : nullptr;
}

} // namespace osl
