// The long-path conversion: GetLongPathNameA where the system has it, an emulation through
// the shell where it does not. Bound once, on first use.
#pragma once

#include "os/core/win32.h"

namespace osl::env {

// GetLongPathNameA's shape and contract: the length written (without the terminator), the
// size needed (with it) when out is too small, 0 on failure.
using LongPathFn = DWORD(WINAPI *)(LPCSTR, LPSTR, DWORD);

// The process-wide conversion. The first call binds it for good.
DWORD long_path_name(const char *path, char *out, DWORD size) noexcept;

// ---- seams for tests ----------------------------------------------------------------------

// The emulation: the path must exist and be at most MAX_PATH - 1 bytes when made full; the
// shell's desktop folder parses it and turns it back into a path with its long names.
DWORD WINAPI emulated_long_path_name(LPCSTR path, LPSTR out, DWORD size);

// The binding decision, given the looked-up system function (null when missing): calls it
// once and keeps it when it succeeds or fails for any reason but ERROR_CALL_NOT_IMPLEMENTED;
// otherwise keeps the emulation and asks that. *result is the answer to this first call.
LongPathFn bind_long_path(LongPathFn found, LPCSTR path, LPSTR out, DWORD size, DWORD *result) noexcept;

} // namespace osl::env
