#include "os/dirs/dirent.h"

#include "os/core/format.h"
#include "os/core/handle.h"
#include "os/core/win32.h"
#include "os/dirs/os_dirs.h"
#include "os/dirs/pathwalk.h"
#include "os/files/os_files.h"
#include "os/str/os_str.h"

#include <io.h>

#include <cstring>
#include <new>

// The handle behind os_dir: one runtime search at a time, and the entry it last gave.
struct os_dir {
    char *path = nullptr;           // os_strdup copy of the directory given to os_opendir
    int restart = 1;                // 1: the next read starts a new search
    struct _finddata32_t find {};   // the search's current entry
    osl::RuntimeFind search;        // open from the first read until the end or a rewind
    char name[256] = "";            // the entry last handed out
    DWORD failure = 0;              // why the listing stopped short of its end; 0 if it did not
    bool passed_over = false;       // an entry's name did not fit the name buffer

    ~os_dir() { os_strdup_free(path); }
};

namespace {

// "dir\*.*" into pattern (OS_PATH_SIZE bytes); false when it does not fit. A directory that
// already ends in a separator gets none added (its last character is checked as a
// character, so a trail byte 0x5C does not count).
bool search_pattern(const char *dir, char (&pattern)[OS_PATH_SIZE]) noexcept
{
    const char *sep = osl::dirs::ends_with(dir, '\\') || osl::dirs::ends_with(dir, '/') ? "" : "\\";
    return osl::format_to(pattern, "%s%s*.*", dir, sep);
}

// Moves the search one entry on. False at the end, and when the search fails: the reader sees
// both as the end, and failure records which it was. Only "no more files" (and, for a new
// search, "nothing matched", as in an empty drive root) is the end: a listing that breaks
// off midway must not pass for a complete one.
bool advance(os_dir *d) noexcept
{
    if (d->restart) {
        d->restart = 0;
        d->failure = 0;
        d->passed_over = false;
        d->search.reset();          // a search left open by os_rewinddir
        char pattern[OS_PATH_SIZE];
        if (!search_pattern(d->path, pattern)) {
            d->failure = ERROR_FILENAME_EXCED_RANGE;
            return false;
        }
        d->search.reset(::_findfirst32(pattern, &d->find));
        if (!d->search) {
            const DWORD error = ::GetLastError();
            if (error != ERROR_FILE_NOT_FOUND && error != ERROR_NO_MORE_FILES)
                d->failure = error != 0 ? error : ERROR_READ_FAULT;
            return false;
        }
        return true;
    }
    if (!d->search)
        return false;               // past the end: nothing more until a rewind
    if (::_findnext32(d->search.get(), &d->find) != 0) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_NO_MORE_FILES)
            d->failure = error != 0 ? error : ERROR_READ_FAULT;
        d->search.reset();          // done, either way
        return false;
    }
    return true;
}

// The next entry whose name fits the name buffer whole. The find record holds up to 259
// bytes, the name buffer 255 and its terminator.
char *read_entry(os_dir *d) noexcept
{
    if (d == nullptr)
        return nullptr;
    while (advance(d)) {
        if (osl::dirs::take_entry_name(d->find.name, d->name, sizeof d->name))
            return d->name;
        d->passed_over = true;
    }
    return nullptr;
}

} // namespace

uint32_t osl::dirs::listing_failure(const os_dir *d) noexcept
{
    if (d->failure != 0)
        return d->failure;
    return d->passed_over ? ERROR_FILENAME_EXCED_RANGE : 0;
}

bool osl::dirs::take_entry_name(const char *found, char *name, std::size_t size) noexcept
{
    const std::size_t len = std::strlen(found);
    if (len >= size)
        return false;
    std::memcpy(name, found, len + 1);
    return true;
}

extern "C" os_dir *__cdecl os_opendir(const char *dir, int *error) noexcept
{
    if (!os_is_dir_exist(dir)) {
        if (error != nullptr)
            *error = OS_RC_NOT_DIR;
        return nullptr;
    }
    os_dir *d = new (std::nothrow) os_dir;
    if (d != nullptr)
        d->path = os_strdup(dir);
    if (d == nullptr || d->path == nullptr) {
        delete d;
        if (error != nullptr)
            *error = OS_RC_NO_MEMORY;
        return nullptr;
    }
    return d;
}

extern "C" char *__cdecl os_readdir_filter(os_dir *handle, const char *) noexcept
{
    return read_entry(handle);
}

extern "C" char *__cdecl os_readdir(os_dir *handle) noexcept
{
    return read_entry(handle);
}

extern "C" int __cdecl os_readdir_ex(os_dir *handle, char *entry, char **result) noexcept
{
    if (result != nullptr)
        *result = nullptr;
    if (entry == nullptr || result == nullptr)
        return OS_RC_INVALID_ARG;
    if (read_entry(handle) != nullptr) {
        std::memcpy(entry, handle->name, sizeof handle->name);
        *result = entry;
        return 0;
    }
    // The end of the entries is 0; a search that broke off says why.
    return handle != nullptr ? static_cast<int>(handle->failure) : 0;
}

extern "C" os_dir *__cdecl os_rewinddir(os_dir *handle) noexcept
{
    if (handle != nullptr)
        handle->restart = 1;
    return handle;
}

extern "C" int __cdecl os_closedir(os_dir *handle) noexcept
{
    if (handle == nullptr)
        return -1;
    delete handle;                  // closes the search and frees the path copy
    return 0;
}

extern "C" int __cdecl os_is_valuable_dir(const char *path) noexcept
{
    if (path == nullptr)
        return 0;
    if (os_is_file_exist(path))
        return 1;
    if (!os_is_dir_exist(path))
        return 0;

    // Back on every path, even when entering reported failure: a path with a trailing
    // separator is entered although it reads back differently.
    osl::WorkingDirGuard restore;
    if (!os_set_working_dir(path))
        return 0;
    static const char *const kPatterns[] = {"*.com", "*.exe", "*.bat", "*.dll", "*.sys"};
    for (const char *pattern : kPatterns) {
        WIN32_FIND_DATAA data;
        if (osl::FindHandle{::FindFirstFileA(pattern, &data)})
            return 1;
    }
    return 0;
}
