/*
 * Fails one chosen file-system call per test. While a Fault is alive, the program's own import
 * slots for the kHooks functions point at wrappers. Each wrapper counts its call through hit(). It
 * then either forwards to the saved system function or returns that function's failure value, with
 * errno and GetLastError set from a Failure pair. The shared State g holds the count, the target
 * number, a log of call names with their paths, the saved system functions by row and the slots to
 * restore; the constructor saves and patches, the destructor writes the saved values back.
 */
#include "lwinject.h"

#include "os/core/win32.h"

#include <io.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace lwinject {

namespace {

// One row per function, in the order of the table below.
enum Id {
    // Each value indexes both kHooks and State::original, so this order must match the rows of
    // kHooks one for one; kCount sizes both arrays.
    kCreateFileA, kReadFile, kWriteFile, kCloseHandle, kGetFileSize, kGetFileSizeEx,
    kGetFileInformationByHandle, kFlushFileBuffers, kSetEndOfFile,
    kCopyFileA, kMoveFileA, kMoveFileExA, kReplaceFileA, kDeleteFileA, kRemoveDirectoryA,
    kCreateDirectoryA, kSetFileAttributesA, kSetFileInformationByHandle, kGetFileAttributesA,
    kGetFileAttributesExA, kGetFinalPathNameByHandleW,
    kFindFirstFileA, kFindFirstFileExA, kFindNextFileA, kGetFullPathNameA, kGetTempFileNameA,
    kSetCurrentDirectoryA, kGetCurrentDirectoryA,
    kFopen, kFread, kFgets, kFseek, kFtell, kFwrite, kFputs, kFputc, kPutc, kFprintf, kVfprintf, kFflush,
    kFclose, kFindFirst32, kFindNext32, kFindFirst64, kFindNext64, kStat32, kStat64,
    kWstat32, kWstat64, kAccess, kMkdir, kRmdir, kUnlink, kRemove, kRename, kChmod,
    kChdrive, kOpen, kRead, kWrite, kClose, kCommit,
    kCount
};

// How a failing call fails: the codes the real call leaves on a refused open, rename or
// delete; a full disk; a failing device; a network drive gone during a listing; or a
// name that cannot be built. Never "not found" or "no more files": those are answers.
struct Failure {
    // GetLastError value a failing kernel32 call leaves; fail() sets it together with err
    // whichever library the wrapper stands in for.
    DWORD win32;
    // errno value a failing runtime call leaves; also set for kernel32 wrappers.
    int err;
};
// Used for opens, moves, renames, deletes, directory and attribute changes, and stat-style
// queries.
constexpr Failure kRefused{ERROR_ACCESS_DENIED, EACCES};
// Used by every write, flush, truncation and close wrapper, and by the failing copy.
constexpr Failure kDiskFull{ERROR_DISK_FULL, ENOSPC};
// Used by reads, seeks, and size or information queries on an open handle or stream.
constexpr Failure kDeviceError{ERROR_IO_DEVICE, EIO};
// Used by every directory-listing wrapper, first and next alike.
constexpr Failure kListingLost{ERROR_NETNAME_DELETED, EIO};
// Used where a name is built: GetFullPathNameA and GetCurrentDirectoryA.
constexpr Failure kNoMemory{ERROR_NOT_ENOUGH_MEMORY, ENOMEM};

struct State {
    // True from the end of Fault's constructor until its destructor; a second constructor while it
    // is set aborts.
    bool armed = false;
    // Number of the call to fail, counting from 1; 0 or a negative value never matches, because
    // calls is at least 1 when compared.
    long fail_at = 0;
    // Calls counted since the constructor reset it, the failed one included.
    long calls = 0;
    // Set when the fail_at-th call is reached and left set for the rest of the Fault.
    bool fired = false;
    // Log text of the failed call; empty until it fires.
    std::string failed;
    // Every counted call in order, the failed one included; one entry per call.
    std::vector<std::string> log;
    void *original[kCount] = {};                        // the system's function per row
    std::vector<std::pair<void **, void *>> patched;    // slot and what it held
};
// The single instance behind all wrappers and Fault members, which is why only one Fault may be
// alive at a time.
State g;

// Declared ahead because hit needs row names, while the table holding them needs the wrappers,
// which themselves call hit.
const char *name_of(Id id);

// Counts a call; true when it is the one to fail. Keeps the caller's error state: the
// library may read GetLastError or errno of an earlier call after calling this one.
bool hit(Id id, const std::string &detail = std::string())
{
    // Saved before any string work: building and appending the log entry allocates, which may
    // change both values.
    const DWORD last = ::GetLastError();
    const int err = errno;
    std::string call = name_of(id);
    // With no detail (handle and descriptor calls, or a null wide name) the entry is the bare
    // name, e.g. ReadFile; with one it reads like DeleteFileA(a.txt).
    if (!detail.empty())
        call += "(" + detail + ")";
    ++g.calls;
    // Exact equality makes one call fail: with fail_at 3 the third call fails, and the fourth and
    // later pass because calls has moved past 3.
    const bool fail = g.calls == g.fail_at;
    if (fail) {
        g.fired = true;
        g.failed = call;
    }
    g.log.push_back(std::move(call));
    // Restored after the log push, so the wrapper hands the caller its own values whether or not
    // it then fails.
    errno = err;
    ::SetLastError(last);
    return fail;
}

// Sets both error channels from the pair and returns the failure value the wrapper passes, such as
// INVALID_HANDLE_VALUE or -1, so each wrapper fails in one statement.
template <typename R>
R fail(R value, Failure f)
{
    errno = f.err;
    ::SetLastError(f.win32);
    return value;
}

// A stream call that fails marks the stream as failed, as the runtime does.
template <typename R>
R fail_stream(FILE *f, R value, Failure how)
{
    // A null stream gets no flag but still gets the error values.
    if (f != nullptr)
        f->_flag |= _IOERR;
    return fail(value, how);
}

// Buffered output that a failing flush could not write is gone: the runtime empties the
// buffer either way, so the file keeps only what earlier flushes wrote.
void drop_pending_output(FILE *f)
{
    // Read-only streams are left alone; for a writing stream the bytes between _base and _ptr are
    // discarded by resetting the pointer and count.
    if (f != nullptr && (f->_flag & _IOWRT) != 0) {
        f->_ptr = f->_base;
        f->_cnt = 0;
    }
}

template <typename F>
F real(Id id)
{
    // Casts the saved system function for a row to F, which must be that row's real signature.
    // While armed it holds the slot's pre-patch value, so calls through it skip the wrappers and
    // are never counted.
    return reinterpret_cast<F>(g.original[id]);
}

// Converts a wide path to the ANSI code page for the log only; the wrappers forward the original
// wide name.
std::string narrow(const wchar_t *w)
{
    // A null name gives an empty detail, so the entry is just the function name.
    if (w == nullptr)
        return {};
    char buf[MAX_PATH * 2];
    const int n = ::WideCharToMultiByte(CP_ACP, 0, w, -1, buf, sizeof buf, nullptr, nullptr);
    // A conversion that fails, for instance a name too long for the buffer, logs as ?.
    return n > 0 ? std::string(buf) : std::string("?");
}

// Keeps a null path from reaching std::string's constructor; it logs as (null).
std::string str(const char *s) { return s != nullptr ? s : "(null)"; }

// A copy that runs out of space has already created or replaced the destination: it is
// left with the first half of the source, as a copy stopped by a full disk leaves it.
void cut_to_half(const char *path)
{
    // Opened through the saved CreateFileA, so neither this open nor the size, truncate and close
    // below are counted or can be the failing call; sharing 0 asks for exclusive access.
    const HANDLE h = real<decltype(&::CreateFileA)>(kCreateFileA)(
        path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // If the destination cannot be opened, it keeps the whole copy.
    if (h == INVALID_HANDLE_VALUE)
        return;
    LARGE_INTEGER size;
    if (real<decltype(&::GetFileSizeEx)>(kGetFileSizeEx)(h, &size)) {
        // Integer halving: a 1001-byte copy is cut to 500 bytes, a 1-byte copy to 0.
        size.QuadPart /= 2;
        // SetEndOfFile cuts at the current file pointer, so the pointer must first be moved to the
        // half mark.
        if (::SetFilePointerEx(h, size, nullptr, FILE_BEGIN))
            real<decltype(&::SetEndOfFile)>(kSetEndOfFile)(h);
    }
    real<decltype(&::CloseHandle)>(kCloseHandle)(h);
}

// ---- kernel32 --------------------------------------------------------------------------

HANDLE WINAPI fake_CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa,
                               DWORD disposition, DWORD flags, HANDLE tmpl)
{
    // Fails before anything is opened or created, so nothing on disk changes.
    if (hit(kCreateFileA, str(name)))
        return fail(INVALID_HANDLE_VALUE, kRefused);
    return real<decltype(&::CreateFileA)>(kCreateFileA)(name, access, share, sa, disposition, flags, tmpl);
}

BOOL WINAPI fake_ReadFile(HANDLE h, LPVOID buf, DWORD n, LPDWORD got, LPOVERLAPPED ov)
{
    if (hit(kReadFile)) {
        // Zeroes the count when given, so the caller sees nothing read.
        if (got != nullptr)
            *got = 0;
        return fail(FALSE, kDeviceError);
    }
    return real<decltype(&::ReadFile)>(kReadFile)(h, buf, n, got, ov);
}

BOOL WINAPI fake_WriteFile(HANDLE h, LPCVOID buf, DWORD n, LPDWORD done, LPOVERLAPPED ov)
{
    if (hit(kWriteFile)) {
        // Zeroes the count when given, so the caller sees nothing written.
        if (done != nullptr)
            *done = 0;
        return fail(FALSE, kDiskFull);
    }
    return real<decltype(&::WriteFile)>(kWriteFile)(h, buf, n, done, ov);
}

// Closing writes back what is cached: that is where a full disk shows. The handle is
// closed all the same, as the system does.
BOOL WINAPI fake_CloseHandle(HANDLE h)
{
    // Counted before closing; the real close runs on the chosen call too, so the handle is
    // released in both cases.
    const bool failing = hit(kCloseHandle);
    const BOOL closed = real<decltype(&::CloseHandle)>(kCloseHandle)(h);
    return failing ? fail(FALSE, kDiskFull) : closed;
}

DWORD WINAPI fake_GetFileSize(HANDLE h, LPDWORD high)
{
    if (hit(kGetFileSize))
        return fail(INVALID_FILE_SIZE, kDeviceError);
    return real<decltype(&::GetFileSize)>(kGetFileSize)(h, high);
}

BOOL WINAPI fake_GetFileSizeEx(HANDLE h, PLARGE_INTEGER size)
{
    if (hit(kGetFileSizeEx))
        return fail(FALSE, kDeviceError);
    return real<decltype(&::GetFileSizeEx)>(kGetFileSizeEx)(h, size);
}

BOOL WINAPI fake_GetFileInformationByHandle(HANDLE h, LPBY_HANDLE_FILE_INFORMATION info)
{
    if (hit(kGetFileInformationByHandle))
        return fail(FALSE, kDeviceError);
    return real<decltype(&::GetFileInformationByHandle)>(kGetFileInformationByHandle)(h, info);
}

BOOL WINAPI fake_FlushFileBuffers(HANDLE h)
{
    if (hit(kFlushFileBuffers))
        return fail(FALSE, kDiskFull);
    return real<decltype(&::FlushFileBuffers)>(kFlushFileBuffers)(h);
}

BOOL WINAPI fake_SetEndOfFile(HANDLE h)
{
    if (hit(kSetEndOfFile))
        return fail(FALSE, kDiskFull);
    return real<decltype(&::SetEndOfFile)>(kSetEndOfFile)(h);
}

BOOL WINAPI fake_CopyFileA(LPCSTR from, LPCSTR to, BOOL fail_if_exists)
{
    // Fetched once because both paths below use it.
    const auto copy = real<decltype(&::CopyFileA)>(kCopyFileA);
    if (!hit(kCopyFileA, str(from) + " -> " + str(to)))
        return copy(from, to, fail_if_exists);
    // The chosen call still performs the real copy so that a destination exists to be cut;
    // kDiskFull is reported although that copy succeeded.
    if (!copy(from, to, fail_if_exists))
        return FALSE;               // refused before writing anything: its own error
    cut_to_half(to);
    // Example: a 4096-byte source leaves a 2048-byte destination, and the call returns FALSE with
    // ERROR_DISK_FULL.
    return fail(FALSE, kDiskFull);
}

BOOL WINAPI fake_MoveFileA(LPCSTR from, LPCSTR to)
{
    // Refused before the real call, so source and destination are both left as they were.
    if (hit(kMoveFileA, str(from) + " -> " + str(to)))
        return fail(FALSE, kRefused);
    return real<decltype(&::MoveFileA)>(kMoveFileA)(from, to);
}

BOOL WINAPI fake_MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags)
{
    if (hit(kMoveFileExA, str(from) + " -> " + str(to)))
        return fail(FALSE, kRefused);
    return real<decltype(&::MoveFileExA)>(kMoveFileExA)(from, to, flags);
}

BOOL WINAPI fake_ReplaceFileA(LPCSTR replaced, LPCSTR replacement, LPCSTR backup, DWORD flags,
                              LPVOID exclude, LPVOID reserved)
{
    // The log entry reads replacement -> replaced, the direction in which content moves.
    if (hit(kReplaceFileA, str(replacement) + " -> " + str(replaced)))
        return fail(FALSE, kRefused);
    return real<decltype(&::ReplaceFileA)>(kReplaceFileA)(replaced, replacement, backup, flags,
                                                          exclude, reserved);
}

BOOL WINAPI fake_DeleteFileA(LPCSTR name)
{
    if (hit(kDeleteFileA, str(name)))
        return fail(FALSE, kRefused);
    return real<decltype(&::DeleteFileA)>(kDeleteFileA)(name);
}

BOOL WINAPI fake_RemoveDirectoryA(LPCSTR name)
{
    if (hit(kRemoveDirectoryA, str(name)))
        return fail(FALSE, kRefused);
    return real<decltype(&::RemoveDirectoryA)>(kRemoveDirectoryA)(name);
}

BOOL WINAPI fake_CreateDirectoryA(LPCSTR name, LPSECURITY_ATTRIBUTES sa)
{
    if (hit(kCreateDirectoryA, str(name)))
        return fail(FALSE, kRefused);
    return real<decltype(&::CreateDirectoryA)>(kCreateDirectoryA)(name, sa);
}

BOOL WINAPI fake_SetFileAttributesA(LPCSTR name, DWORD attrs)
{
    if (hit(kSetFileAttributesA, str(name)))
        return fail(FALSE, kRefused);
    return real<decltype(&::SetFileAttributesA)>(kSetFileAttributesA)(name, attrs);
}

BOOL WINAPI fake_SetFileInformationByHandle(HANDLE h, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID info, DWORD size)
{
    if (hit(kSetFileInformationByHandle))
        return fail(FALSE, kRefused);
    return real<decltype(&::SetFileInformationByHandle)>(kSetFileInformationByHandle)(h, kind, info, size);
}

DWORD WINAPI fake_GetFileAttributesA(LPCSTR name)
{
    if (hit(kGetFileAttributesA, str(name)))
        return fail(INVALID_FILE_ATTRIBUTES, kRefused);
    return real<decltype(&::GetFileAttributesA)>(kGetFileAttributesA)(name);
}

BOOL WINAPI fake_GetFileAttributesExA(LPCSTR name, GET_FILEEX_INFO_LEVELS level, LPVOID info)
{
    if (hit(kGetFileAttributesExA, str(name)))
        return fail(FALSE, kRefused);
    return real<decltype(&::GetFileAttributesExA)>(kGetFileAttributesExA)(name, level, info);
}

DWORD WINAPI fake_GetFinalPathNameByHandleW(HANDLE h, LPWSTR out, DWORD size, DWORD flags)
{
    // Zero characters written is this call's failure value.
    if (hit(kGetFinalPathNameByHandleW))
        return fail(DWORD{0}, kDeviceError);
    return real<decltype(&::GetFinalPathNameByHandleW)>(kGetFinalPathNameByHandleW)(h, out, size, flags);
}

HANDLE WINAPI fake_FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data)
{
    // A failing first call yields no handle, so the caller has nothing to close.
    if (hit(kFindFirstFileA, str(pattern)))
        return fail(INVALID_HANDLE_VALUE, kListingLost);
    return real<decltype(&::FindFirstFileA)>(kFindFirstFileA)(pattern, data);
}

HANDLE WINAPI fake_FindFirstFileExA(LPCSTR pattern, FINDEX_INFO_LEVELS level, LPVOID data,
                                    FINDEX_SEARCH_OPS op, LPVOID filter, DWORD flags)
{
    if (hit(kFindFirstFileExA, str(pattern)))
        return fail(INVALID_HANDLE_VALUE, kListingLost);
    return real<decltype(&::FindFirstFileExA)>(kFindFirstFileExA)(pattern, level, data, op, filter, flags);
}

BOOL WINAPI fake_FindNextFileA(HANDLE h, LPWIN32_FIND_DATAA data)
{
    // Reports a lost listing rather than no-more-files, so the caller cannot take the failure for
    // a normal end of the listing.
    if (hit(kFindNextFileA))
        return fail(FALSE, kListingLost);
    return real<decltype(&::FindNextFileA)>(kFindNextFileA)(h, data);
}

DWORD WINAPI fake_GetFullPathNameA(LPCSTR name, DWORD size, LPSTR out, LPSTR *part)
{
    // 0 is the failure return of both name-building calls; kNoMemory marks a name that could not
    // be built.
    if (hit(kGetFullPathNameA, str(name)))
        return fail(DWORD{0}, kNoMemory);
    return real<decltype(&::GetFullPathNameA)>(kGetFullPathNameA)(name, size, out, part);
}

UINT WINAPI fake_GetTempFileNameA(LPCSTR dir, LPCSTR prefix, UINT unique, LPSTR out)
{
    // Only the directory is logged; the prefix and unique number are forwarded but not recorded.
    if (hit(kGetTempFileNameA, str(dir)))
        return fail(UINT{0}, kRefused);
    return real<decltype(&::GetTempFileNameA)>(kGetTempFileNameA)(dir, prefix, unique, out);
}

BOOL WINAPI fake_SetCurrentDirectoryA(LPCSTR name)
{
    if (hit(kSetCurrentDirectoryA, str(name)))
        return fail(FALSE, kRefused);
    return real<decltype(&::SetCurrentDirectoryA)>(kSetCurrentDirectoryA)(name);
}

DWORD WINAPI fake_GetCurrentDirectoryA(DWORD size, LPSTR out)
{
    if (hit(kGetCurrentDirectoryA))
        return fail(DWORD{0}, kNoMemory);
    return real<decltype(&::GetCurrentDirectoryA)>(kGetCurrentDirectoryA)(size, out);
}

// ---- msvcrt ----------------------------------------------------------------------------
// Declared by what the import takes, not by the header's name for it: the headers map
// _findfirst, _stat and friends onto other names.

FILE *__cdecl fake_fopen(const char *name, const char *mode)
{
    // The detail holds both name and mode, e.g. fopen(a.txt, wb).
    if (hit(kFopen, str(name) + ", " + str(mode)))
        return fail(static_cast<FILE *>(nullptr), kRefused);
    return real<FILE *(__cdecl *)(const char *, const char *)>(kFopen)(name, mode);
}

size_t __cdecl fake_fread(void *buf, size_t size, size_t n, FILE *f)
{
    // Returns 0 items and sets the stream's error flag, so ferror on it reports the failure.
    if (hit(kFread))
        return fail_stream(f, size_t{0}, kDeviceError);
    return real<size_t(__cdecl *)(void *, size_t, size_t, FILE *)>(kFread)(buf, size, n, f);
}

char *__cdecl fake_fgets(char *buf, int n, FILE *f)
{
    if (hit(kFgets))
        return fail_stream(f, static_cast<char *>(nullptr), kDeviceError);
    return real<char *(__cdecl *)(char *, int, FILE *)>(kFgets)(buf, n, f);
}

int __cdecl fake_fseek(FILE *f, long offset, int origin)
{
    if (hit(kFseek))
        return fail_stream(f, -1, kDeviceError);
    return real<int(__cdecl *)(FILE *, long, int)>(kFseek)(f, offset, origin);
}

long __cdecl fake_ftell(FILE *f)
{
    if (hit(kFtell))
        return fail_stream(f, -1L, kDeviceError);
    return real<long(__cdecl *)(FILE *)>(kFtell)(f);
}

size_t __cdecl fake_fwrite(const void *buf, size_t size, size_t n, FILE *f)
{
    // 0 items written; the data never reaches the stream's buffer.
    if (hit(kFwrite))
        return fail_stream(f, size_t{0}, kDiskFull);
    return real<size_t(__cdecl *)(const void *, size_t, size_t, FILE *)>(kFwrite)(buf, size, n, f);
}

int __cdecl fake_fputs(const char *s, FILE *f)
{
    if (hit(kFputs))
        return fail_stream(f, EOF, kDiskFull);
    return real<int(__cdecl *)(const char *, FILE *)>(kFputs)(s, f);
}

int __cdecl fake_fputc(int c, FILE *f)
{
    if (hit(kFputc))
        return fail_stream(f, EOF, kDiskFull);
    return real<int(__cdecl *)(int, FILE *)>(kFputc)(c, f);
}

int __cdecl fake_putc(int c, FILE *f)
{
    if (hit(kPutc))
        return fail_stream(f, EOF, kDiskFull);
    return real<int(__cdecl *)(int, FILE *)>(kPutc)(c, f);
}

using VfprintfFn = int(__cdecl *)(FILE *, const char *, va_list);

// Counted as fprintf only: the formatting goes to the saved vfprintf, which bypasses the vfprintf
// wrapper, so one call adds one log entry.
int __cdecl fake_fprintf(FILE *f, const char *format, ...)
{
    if (hit(kFprintf))
        return fail_stream(f, -1, kDiskFull);
    va_list args;
    va_start(args, format);
    const int n = real<VfprintfFn>(kVfprintf)(f, format, args);
    va_end(args);
    return n;
}

int __cdecl fake_vfprintf(FILE *f, const char *format, va_list args)
{
    // Reached only when the program itself imports and calls vfprintf; fprintf's forwarding never
    // comes here.
    if (hit(kVfprintf))
        return fail_stream(f, -1, kDiskFull);
    return real<VfprintfFn>(kVfprintf)(f, format, args);
}

int __cdecl fake_fflush(FILE *f)
{
    // Pending output is dropped before the stream is marked failed, so a later flush or close
    // cannot write those bytes after all.
    if (hit(kFflush)) {
        drop_pending_output(f);
        return fail_stream(f, EOF, kDiskFull);
    }
    return real<int(__cdecl *)(FILE *)>(kFflush)(f);
}

// The stream is closed either way; what its buffer still held is lost.
int __cdecl fake_fclose(FILE *f)
{
    // Counted before closing; on the chosen call the buffer is emptied first, so the real fclose
    // has nothing left to write.
    const bool failing = hit(kFclose);
    if (failing)
        drop_pending_output(f);
    const int closed = real<int(__cdecl *)(FILE *)>(kFclose)(f);
    // The real result is replaced by EOF only on the chosen call.
    return failing ? fail(EOF, kDiskFull) : closed;
}

using FindFirstFn = intptr_t(__cdecl *)(const char *, void *);
using FindNextFn = int(__cdecl *)(intptr_t, void *);

intptr_t __cdecl fake_findfirst32(const char *pattern, void *data)
{
    // -1 is the find functions' failure handle; the caller has nothing to close.
    if (hit(kFindFirst32, str(pattern)))
        return fail(intptr_t{-1}, kListingLost);
    return real<FindFirstFn>(kFindFirst32)(pattern, data);
}

int __cdecl fake_findnext32(intptr_t h, void *data)
{
    // Fails the listing partway through with kListingLost, not with the no-more-files answer.
    if (hit(kFindNext32))
        return fail(-1, kListingLost);
    return real<FindNextFn>(kFindNext32)(h, data);
}

intptr_t __cdecl fake_findfirst64(const char *pattern, void *data)
{
    if (hit(kFindFirst64, str(pattern)))
        return fail(intptr_t{-1}, kListingLost);
    return real<FindFirstFn>(kFindFirst64)(pattern, data);
}

int __cdecl fake_findnext64(intptr_t h, void *data)
{
    if (hit(kFindNext64))
        return fail(-1, kListingLost);
    return real<FindNextFn>(kFindNext64)(h, data);
}

using StatFn = int(__cdecl *)(const char *, void *);
using WstatFn = int(__cdecl *)(const wchar_t *, void *);

// The stat buffer is passed as an opaque pointer, so one signature serves both structure sizes.
int __cdecl fake_stat32(const char *name, void *st)
{
    if (hit(kStat32, str(name)))
        return fail(-1, kRefused);
    return real<StatFn>(kStat32)(name, st);
}

int __cdecl fake_stat64(const char *name, void *st)
{
    if (hit(kStat64, str(name)))
        return fail(-1, kRefused);
    return real<StatFn>(kStat64)(name, st);
}

int __cdecl fake_wstat32(const wchar_t *name, void *st)
{
    // The wide name is narrowed only for the log detail.
    if (hit(kWstat32, narrow(name)))
        return fail(-1, kRefused);
    return real<WstatFn>(kWstat32)(name, st);
}

int __cdecl fake_wstat64(const wchar_t *name, void *st)
{
    if (hit(kWstat64, narrow(name)))
        return fail(-1, kRefused);
    return real<WstatFn>(kWstat64)(name, st);
}

int __cdecl fake_access(const char *name, int mode)
{
    if (hit(kAccess, str(name)))
        return fail(-1, kRefused);
    return real<int(__cdecl *)(const char *, int)>(kAccess)(name, mode);
}

using NameFn = int(__cdecl *)(const char *);

int __cdecl fake_mkdir(const char *name)
{
    if (hit(kMkdir, str(name)))
        return fail(-1, kRefused);
    return real<NameFn>(kMkdir)(name);
}

int __cdecl fake_rmdir(const char *name)
{
    if (hit(kRmdir, str(name)))
        return fail(-1, kRefused);
    return real<NameFn>(kRmdir)(name);
}

int __cdecl fake_unlink(const char *name)
{
    if (hit(kUnlink, str(name)))
        return fail(-1, kRefused);
    return real<NameFn>(kUnlink)(name);
}

int __cdecl fake_remove(const char *name)
{
    if (hit(kRemove, str(name)))
        return fail(-1, kRefused);
    return real<NameFn>(kRemove)(name);
}

int __cdecl fake_rename(const char *from, const char *to)
{
    if (hit(kRename, str(from) + " -> " + str(to)))
        return fail(-1, kRefused);
    return real<int(__cdecl *)(const char *, const char *)>(kRename)(from, to);
}

int __cdecl fake_chmod(const char *name, int mode)
{
    if (hit(kChmod, str(name)))
        return fail(-1, kRefused);
    return real<int(__cdecl *)(const char *, int)>(kChmod)(name, mode);
}

int __cdecl fake_chdrive(int drive)
{
    // A drive number carries no path, so the entry is the bare name.
    if (hit(kChdrive))
        return fail(-1, kRefused);
    return real<int(__cdecl *)(int)>(kChdrive)(drive);
}

// _open is variadic; the permission argument is read whether or not it was passed, as
// the runtime itself does only when creating.
int __cdecl fake_open(const char *name, int flags, int mode)
{
    if (hit(kOpen, str(name)))
        return fail(-1, kRefused);
    return real<int(__cdecl *)(const char *, int, int)>(kOpen)(name, flags, mode);
}

int __cdecl fake_read(int fd, void *buf, unsigned n)
{
    if (hit(kRead))
        return fail(-1, kDeviceError);
    return real<int(__cdecl *)(int, void *, unsigned)>(kRead)(fd, buf, n);
}

int __cdecl fake_write(int fd, const void *buf, unsigned n)
{
    if (hit(kWrite))
        return fail(-1, kDiskFull);
    return real<int(__cdecl *)(int, const void *, unsigned)>(kWrite)(fd, buf, n);
}

int __cdecl fake_close(int fd)
{
    const bool failing = hit(kClose);
    // The real close runs before the result is chosen, so the descriptor is released even when -1
    // is reported.
    const int closed = real<int(__cdecl *)(int)>(kClose)(fd);
    return failing ? fail(-1, kDiskFull) : closed;
}

int __cdecl fake_commit(int fd)
{
    if (hit(kCommit))
        return fail(-1, kDiskFull);
    return real<int(__cdecl *)(int)>(kCommit)(fd);
}

// One row of the patch table: the DLL the import comes from, matched in any case; the import name,
// matched exactly; and the wrapper to store in its slot.
struct Hook {
    const char *dll;
    const char *name;       // the import's name in the hint/name table
    void *wrapper;
};

// Turns wrappers of different signatures into one pointer type so they fit a single table; real()
// casts them back.
template <typename F>
void *as_pointer(F f)
{
    return reinterpret_cast<void *>(f);
}

// Row i must describe Id i: hit names log entries by row, and the constructor saves system
// functions by row.
const Hook kHooks[kCount] = {
    {"kernel32.dll", "CreateFileA", as_pointer(&fake_CreateFileA)},
    {"kernel32.dll", "ReadFile", as_pointer(&fake_ReadFile)},
    {"kernel32.dll", "WriteFile", as_pointer(&fake_WriteFile)},
    {"kernel32.dll", "CloseHandle", as_pointer(&fake_CloseHandle)},
    {"kernel32.dll", "GetFileSize", as_pointer(&fake_GetFileSize)},
    {"kernel32.dll", "GetFileSizeEx", as_pointer(&fake_GetFileSizeEx)},
    {"kernel32.dll", "GetFileInformationByHandle", as_pointer(&fake_GetFileInformationByHandle)},
    {"kernel32.dll", "FlushFileBuffers", as_pointer(&fake_FlushFileBuffers)},
    {"kernel32.dll", "SetEndOfFile", as_pointer(&fake_SetEndOfFile)},
    {"kernel32.dll", "CopyFileA", as_pointer(&fake_CopyFileA)},
    {"kernel32.dll", "MoveFileA", as_pointer(&fake_MoveFileA)},
    {"kernel32.dll", "MoveFileExA", as_pointer(&fake_MoveFileExA)},
    {"kernel32.dll", "ReplaceFileA", as_pointer(&fake_ReplaceFileA)},
    {"kernel32.dll", "DeleteFileA", as_pointer(&fake_DeleteFileA)},
    {"kernel32.dll", "RemoveDirectoryA", as_pointer(&fake_RemoveDirectoryA)},
    {"kernel32.dll", "CreateDirectoryA", as_pointer(&fake_CreateDirectoryA)},
    {"kernel32.dll", "SetFileAttributesA", as_pointer(&fake_SetFileAttributesA)},
    {"kernel32.dll", "SetFileInformationByHandle", as_pointer(&fake_SetFileInformationByHandle)},
    {"kernel32.dll", "GetFileAttributesA", as_pointer(&fake_GetFileAttributesA)},
    {"kernel32.dll", "GetFileAttributesExA", as_pointer(&fake_GetFileAttributesExA)},
    {"kernel32.dll", "GetFinalPathNameByHandleW", as_pointer(&fake_GetFinalPathNameByHandleW)},
    {"kernel32.dll", "FindFirstFileA", as_pointer(&fake_FindFirstFileA)},
    {"kernel32.dll", "FindFirstFileExA", as_pointer(&fake_FindFirstFileExA)},
    {"kernel32.dll", "FindNextFileA", as_pointer(&fake_FindNextFileA)},
    {"kernel32.dll", "GetFullPathNameA", as_pointer(&fake_GetFullPathNameA)},
    {"kernel32.dll", "GetTempFileNameA", as_pointer(&fake_GetTempFileNameA)},
    {"kernel32.dll", "SetCurrentDirectoryA", as_pointer(&fake_SetCurrentDirectoryA)},
    {"kernel32.dll", "GetCurrentDirectoryA", as_pointer(&fake_GetCurrentDirectoryA)},
    {"msvcrt.dll", "fopen", as_pointer(&fake_fopen)},
    {"msvcrt.dll", "fread", as_pointer(&fake_fread)},
    {"msvcrt.dll", "fgets", as_pointer(&fake_fgets)},
    {"msvcrt.dll", "fseek", as_pointer(&fake_fseek)},
    {"msvcrt.dll", "ftell", as_pointer(&fake_ftell)},
    {"msvcrt.dll", "fwrite", as_pointer(&fake_fwrite)},
    {"msvcrt.dll", "fputs", as_pointer(&fake_fputs)},
    {"msvcrt.dll", "fputc", as_pointer(&fake_fputc)},
    {"msvcrt.dll", "putc", as_pointer(&fake_putc)},
    {"msvcrt.dll", "fprintf", as_pointer(&fake_fprintf)},
    {"msvcrt.dll", "vfprintf", as_pointer(&fake_vfprintf)},
    {"msvcrt.dll", "fflush", as_pointer(&fake_fflush)},
    {"msvcrt.dll", "fclose", as_pointer(&fake_fclose)},
    // msvcrt's own names for what the headers call _findfirst32, _stat32 and _wstat32.
    {"msvcrt.dll", "_findfirst", as_pointer(&fake_findfirst32)},
    {"msvcrt.dll", "_findnext", as_pointer(&fake_findnext32)},
    {"msvcrt.dll", "_findfirst64", as_pointer(&fake_findfirst64)},
    {"msvcrt.dll", "_findnext64", as_pointer(&fake_findnext64)},
    {"msvcrt.dll", "_stat", as_pointer(&fake_stat32)},
    {"msvcrt.dll", "_stat64", as_pointer(&fake_stat64)},
    {"msvcrt.dll", "_wstat", as_pointer(&fake_wstat32)},
    {"msvcrt.dll", "_wstat64", as_pointer(&fake_wstat64)},
    {"msvcrt.dll", "_access", as_pointer(&fake_access)},
    {"msvcrt.dll", "_mkdir", as_pointer(&fake_mkdir)},
    {"msvcrt.dll", "_rmdir", as_pointer(&fake_rmdir)},
    {"msvcrt.dll", "_unlink", as_pointer(&fake_unlink)},
    {"msvcrt.dll", "remove", as_pointer(&fake_remove)},
    {"msvcrt.dll", "rename", as_pointer(&fake_rename)},
    {"msvcrt.dll", "_chmod", as_pointer(&fake_chmod)},
    {"msvcrt.dll", "_chdrive", as_pointer(&fake_chdrive)},
    {"msvcrt.dll", "_open", as_pointer(&fake_open)},
    {"msvcrt.dll", "_read", as_pointer(&fake_read)},
    {"msvcrt.dll", "_write", as_pointer(&fake_write)},
    {"msvcrt.dll", "_close", as_pointer(&fake_close)},
    {"msvcrt.dll", "_commit", as_pointer(&fake_commit)},
};

// Log entries use the import's name, so msvcrt rows log as _findfirst or _stat rather than the
// header names.
const char *name_of(Id id) { return kHooks[id].name; }

// Compares two NUL-terminated strings, folding only ASCII A to Z to lower case, since import
// descriptors may spell a DLL name in any case.
bool same_ascii_nocase(const char *a, const char *b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        const char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a + 32) : *a;
        const char y = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b + 32) : *b;
        if (x != y)
            return false;
    }
    // True only if both ended together: kernel32.dll against KERNEL32.DLL matches, but against
    // kernel32.dll.mui it does not.
    return *a == *b;
}

// Calls fn(row, slot) for every import of the program that is a row of the table, found
// by the importing DLL's name (any case) and the import's name in the hint/name table.
template <typename Fn>
void for_each_hooked_import(Fn &&fn)
{
    // A null argument gives the program's own image, so only its import table is walked, not those
    // of loaded DLLs.
    auto *base = reinterpret_cast<BYTE *>(::GetModuleHandleA(nullptr));
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    // Headers and thunks are read in the 32-bit layout, so each import slot is a 32-bit entry.
    const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS32 *>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY &imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // An image with no import directory has nothing to patch.
    if (imports.VirtualAddress == 0)
        return;
    // The descriptor array ends with an entry whose Name is zero.
    for (auto *d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR *>(base + imports.VirtualAddress);
         d->Name != 0; ++d) {
        // Without a hint/name table (a bound image) the slots hold only addresses.
        if (d->OriginalFirstThunk == 0)
            continue;
        const char *dll = reinterpret_cast<const char *>(base + d->Name);
        // names and slots run in parallel: the n-th name entry describes the n-th slot, so both
        // advance together.
        const auto *names = reinterpret_cast<const IMAGE_THUNK_DATA32 *>(base + d->OriginalFirstThunk);
        auto *slots = reinterpret_cast<IMAGE_THUNK_DATA32 *>(base + d->FirstThunk);
        // Each thunk list ends with a zero entry.
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            // Ordinal imports carry no name and cannot match a row.
            if (IMAGE_SNAP_BY_ORDINAL32(names->u1.Ordinal))
                continue;
            const auto *by_name = reinterpret_cast<const IMAGE_IMPORT_BY_NAME *>(base + names->u1.AddressOfData);
            const char *name = reinterpret_cast<const char *>(by_name->Name);
            // Every row is tried for every named import, so a function imported through two
            // descriptors of one DLL is reported once per slot.
            for (int row = 0; row < kCount; ++row)
                if (std::strcmp(name, kHooks[row].name) == 0 && same_ascii_nocase(dll, kHooks[row].dll))
                    fn(static_cast<Id>(row), reinterpret_cast<void **>(&slots->u1.Function));
        }
    }
}

// Import slots may sit in read-only pages; the page is made writable for the one store, then given
// back its previous protection.
void write_slot(void **slot, void *value)
{
    DWORD was = 0;
    ::VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &was);
    *slot = value;
    ::VirtualProtect(slot, sizeof *slot, was, &was);
}

} // namespace

// Resets the counters and log, saves the system functions, then patches every matching slot; armed
// is set only after all patching is done.
Fault::Fault(long fail_at)
{
    if (g.armed)
        std::abort();               // one fault at a time: the counts would mix
    g.fail_at = fail_at;
    g.calls = 0;
    g.fired = false;
    g.failed.clear();
    g.log.clear();
    g.patched.clear();
    // The system's functions, also for rows the program does not import: fprintf passes
    // its work to vfprintf, the failing copy cuts its output with CreateFileA.
    for (int row = 0; row < kCount; ++row)
        g.original[row] = reinterpret_cast<void *>(
            ::GetProcAddress(::GetModuleHandleA(kHooks[row].dll), kHooks[row].name));
    // For imported rows, the slot's current value replaces the GetProcAddress result, so real()
    // calls what the program would have called. It is read before write_slot overwrites it; in the
    // other order, wrappers would call themselves.
    for_each_hooked_import([](Id row, void **slot) {
        g.original[row] = *slot;
        // The pair recorded here is what the destructor writes back.
        g.patched.emplace_back(slot, *slot);
        write_slot(slot, kHooks[row].wrapper);
    });
    g.armed = true;
}

Fault::~Fault()
{
    // Each patched slot gets its saved value; calls, fired and the log are left for the accessors
    // to read.
    for (const auto &p : g.patched)
        write_slot(p.first, p.second);
    g.patched.clear();
    g.armed = false;
}

// The accessors read the shared state, which the next Fault's constructor resets.
long Fault::calls() const { return g.calls; }
bool Fault::fired() const { return g.fired; }
std::string Fault::failed_call() const { return g.failed; }
const std::vector<std::string> &Fault::log() const { return g.log; }

// Walks the import table without patching, so it works with or without a live Fault.
std::vector<std::string> unpatched()
{
    bool found[kCount] = {};
    // A row counts as found if any slot matches it.
    for_each_hooked_import([&](Id row, void **) { found[row] = true; });
    std::vector<std::string> names;
    for (int row = 0; row < kCount; ++row)
        if (!found[row])
            names.push_back(kHooks[row].name);
    return names;
}

} // namespace lwinject
