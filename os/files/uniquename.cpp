#include "os/files/uniquename.h"

#include "os/core/format.h"
#include "os/core/win32.h"
#include "os/dirs/os_dirs.h"
#include "os/dirs/pathwalk.h"
#include "os/env/os_env.h"
#include "os/files/os_files.h"

#include <atomic>

namespace {

constexpr int kAttempts = 2048;
constexpr int kCounterMax = 999;

// 0 until the layer's initialisation seeds it, then 1 to 999 cyclically. Each caller takes
// its own number in one atomic step, so callers on two threads never draw the same one.
std::atomic<int> g_counter{0};

int take_counter() noexcept
{
    int value = g_counter.load(std::memory_order_relaxed);
    while (!g_counter.compare_exchange_weak(value, osl::files::next_unique_counter(value),
                                            std::memory_order_relaxed))
        ;
    return value;
}

// An ASCII digit or letter from the layer's random sequence.
char random_alnum() noexcept
{
    for (;;) {
        const char c = static_cast<char>('0' + os_rand() % 75);
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            return c;
    }
}

// dir, one backslash, prefix, three random characters, "." and the counter, and "." ext when
// ext is not null, into out (OS_PATH_SIZE bytes). False when it does not fit.
bool compose(const char *dir, const char *prefix, const char *ext, char *out) noexcept
{
    const char *sep = osl::dirs::ends_with(dir, '\\') ? "" : "\\";
    const int number = take_counter();
    const char r[3] = {random_alnum(), random_alnum(), random_alnum()};
    return ext != nullptr ? osl::format_to(out, OS_PATH_SIZE, "%s%s%s%c%c%c.%d.%s", dir, sep, prefix,
                                           r[0], r[1], r[2], number, ext)
                          : osl::format_to(out, OS_PATH_SIZE, "%s%s%s%c%c%c.%d", dir, sep, prefix,
                                           r[0], r[1], r[2], number);
}

} // namespace

int osl::files::next_unique_counter(int value) noexcept
{
    return value + 1 > kCounterMax ? 1 : value + 1;
}

void osl::files::seed_unique_counter() noexcept
{
    g_counter.store(unique_counter_seed(::GetCurrentProcessId()), std::memory_order_relaxed);
}

extern "C" char *__cdecl os_get_unic_file_ex(const char *dir, const char *prefix, const char *ext,
                                            char *out) noexcept
{
    if (prefix == nullptr || out == nullptr || !os_is_valid_dir_name(dir))
        return nullptr;
    for (int i = 0; i < kAttempts; ++i) {
        if (!compose(dir, prefix, ext, out)) {
            out[0] = '\0';
            return nullptr;
        }
        if (!os_is_file_exist(out))
            return out;
    }
    return nullptr;
}

extern "C" char *__cdecl os_get_unic_file(const char *dir, const char *prefix, char *out) noexcept
{
    return os_get_unic_file_ex(dir, prefix, nullptr, out);
}

extern "C" char *__cdecl os_get_unic_tmp_file(const char *prefix, char *out) noexcept
{
    if (prefix == nullptr || out == nullptr)
        return nullptr;
    out[0] = '\0';
    char dir[OS_PATH_SIZE];
    if (os_get_tmp_dir(-1, 0, dir) == nullptr)
        return nullptr;
    return os_get_unic_file_ex(dir, prefix, nullptr, out);
}
