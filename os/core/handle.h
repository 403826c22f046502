// RAII for Win32 handles and other resources: one move-only template, one traits struct per
// kind carrying the invalid value and the close function.
#pragma once

#include "os/core/win32.h"

#include <io.h>
#include <ntsecapi.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

namespace osl {

template <typename Traits>
class ScopedHandle {
public:
    using handle_type = typename Traits::handle_type;

    ScopedHandle() noexcept : h_(Traits::invalid()) {}
    explicit ScopedHandle(handle_type h) noexcept : h_(h) {}
    ~ScopedHandle() { reset(); }

    ScopedHandle(const ScopedHandle &) = delete;
    ScopedHandle &operator=(const ScopedHandle &) = delete;
    ScopedHandle(ScopedHandle &&o) noexcept : h_(o.release()) {}
    ScopedHandle &operator=(ScopedHandle &&o) noexcept
    {
        if (this != &o)
            reset(o.release());
        return *this;
    }

    explicit operator bool() const noexcept { return h_ != Traits::invalid(); }
    handle_type get() const noexcept { return h_; }

    // For out-parameters of the Win32 calls: closes what is held first.
    handle_type *put() noexcept
    {
        reset();
        return &h_;
    }

    handle_type release() noexcept { return std::exchange(h_, Traits::invalid()); }

    void reset(handle_type h = Traits::invalid()) noexcept
    {
        if (h_ != Traits::invalid())
            Traits::close(h_);
        h_ = h;
    }

private:
    handle_type h_;
};

struct FileHandleTraits {       // CreateFileA
    using handle_type = HANDLE;
    static handle_type invalid() { return INVALID_HANDLE_VALUE; }
    static void close(handle_type h) { ::CloseHandle(h); }
};
struct FindHandleTraits {       // FindFirstFileA
    using handle_type = HANDLE;
    static handle_type invalid() { return INVALID_HANDLE_VALUE; }
    static void close(handle_type h) { ::FindClose(h); }
};
struct RuntimeFindTraits {      // _findfirst32
    using handle_type = intptr_t;
    static handle_type invalid() { return -1; }
    static void close(handle_type h) { ::_findclose(h); }
};
struct KernelHandleTraits {     // events, processes, threads, tokens
    using handle_type = HANDLE;
    static handle_type invalid() { return nullptr; }
    static void close(handle_type h) { ::CloseHandle(h); }
};
struct ServiceHandleTraits {    // OpenSCManagerA, OpenServiceA, CreateServiceA
    using handle_type = SC_HANDLE;
    static handle_type invalid() { return nullptr; }
    static void close(handle_type h) { ::CloseServiceHandle(h); }
};
struct RegKeyTraits {           // opened or created keys, never a predefined root
    using handle_type = HKEY;
    static handle_type invalid() { return nullptr; }
    static void close(handle_type h) { ::RegCloseKey(h); }
};
struct LocalMemTraits {         // FormatMessageA buffers
    using handle_type = HLOCAL;
    static handle_type invalid() { return nullptr; }
    static void close(handle_type h) { ::LocalFree(h); }
};
struct ProcessHeapTraits {      // HeapAlloc(GetProcessHeap())
    using handle_type = void *;
    static handle_type invalid() { return nullptr; }
    static void close(handle_type h) { ::HeapFree(::GetProcessHeap(), 0, h); }
};

struct LsaPolicyTraits {        // LsaOpenPolicy
    using handle_type = LSA_HANDLE;
    static handle_type invalid() { return nullptr; }
    static void close(handle_type h) { ::LsaClose(h); }
};

struct VectoredHandlerTraits {  // AddVectoredExceptionHandler
    using handle_type = PVOID;
    static handle_type invalid() { return nullptr; }
    static void close(handle_type h) { ::RemoveVectoredExceptionHandler(h); }
};

using FileHandle = ScopedHandle<FileHandleTraits>;
using FindHandle = ScopedHandle<FindHandleTraits>;
using RuntimeFind = ScopedHandle<RuntimeFindTraits>;
using KernelHandle = ScopedHandle<KernelHandleTraits>;
using ServiceHandle = ScopedHandle<ServiceHandleTraits>;
using RegKey = ScopedHandle<RegKeyTraits>;
using LocalMem = ScopedHandle<LocalMemTraits>;
using HeapMem = ScopedHandle<ProcessHeapTraits>;
using LsaPolicy = ScopedHandle<LsaPolicyTraits>;
using VectoredHandler = ScopedHandle<VectoredHandlerTraits>;

struct FileCloser {
    void operator()(std::FILE *f) const noexcept { std::fclose(f); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

struct FreeDeleter {            // malloc'd memory
    void operator()(void *p) const noexcept { std::free(p); }
};
template <typename T>
using MallocPtr = std::unique_ptr<T, FreeDeleter>;

// n bytes of scratch memory: inside the object when they fit in Inline bytes (the common
// case costs no allocation), else on the heap. Null when the heap has no room.
template <std::size_t Inline>
class ScratchBuffer {
public:
    explicit ScratchBuffer(std::size_t n) noexcept
        : heap_(n > Inline ? static_cast<char *>(std::malloc(n)) : nullptr),
          p_(n > Inline ? heap_.get() : local_)
    {
    }
    ScratchBuffer(const ScratchBuffer &) = delete;
    ScratchBuffer &operator=(const ScratchBuffer &) = delete;

    explicit operator bool() const noexcept { return p_ != nullptr; }
    char *get() const noexcept { return p_; }

private:
    char local_[Inline];
    MallocPtr<char> heap_;
    char *p_;
};

// Restores the process's working directory when it goes out of scope, on every path. A
// directory that could not be read (2048 bytes or longer) is not restored.
class WorkingDirGuard {
public:
    WorkingDirGuard() noexcept
    {
        const DWORD n = ::GetCurrentDirectoryA(sizeof saved_, saved_);
        if (n == 0 || n >= sizeof saved_)
            saved_[0] = '\0';
    }
    ~WorkingDirGuard()
    {
        if (saved_[0] != '\0')
            ::SetCurrentDirectoryA(saved_);
    }
    WorkingDirGuard(const WorkingDirGuard &) = delete;
    WorkingDirGuard &operator=(const WorkingDirGuard &) = delete;

private:
    char saved_[2048];
};

// A slim lock: it needs no creation or deletion, so it works before a process's
// initialisation and after its shutdown alike.
class SlimLock {
public:
    constexpr SlimLock() noexcept = default;
    SlimLock(const SlimLock &) = delete;
    SlimLock &operator=(const SlimLock &) = delete;
    void lock() noexcept { ::AcquireSRWLockExclusive(&lock_); }
    void unlock() noexcept { ::ReleaseSRWLockExclusive(&lock_); }

private:
    SRWLOCK lock_ = SRWLOCK_INIT;
};

// Holds a lock for a scope.
template <typename Lockable>
class ScopedLock {
public:
    explicit ScopedLock(Lockable &l) noexcept : l_(l) { l_.lock(); }
    ~ScopedLock() { l_.unlock(); }
    ScopedLock(const ScopedLock &) = delete;
    ScopedLock &operator=(const ScopedLock &) = delete;

private:
    Lockable &l_;
};

} // namespace osl
