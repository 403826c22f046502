// Command lines split into argument vectors, and the small wrappers of the same family:
// integers to text and sleeping.
#include "os/env/cmdline.h"
#include "os/env/os_env.h"
#include "os/files/os_files.h"
#include "os/str/os_str.h"
#include "os/core/win32.h"
#include "os/str/mbcs.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr unsigned kSlots = 1000;   // the vector's size; the slot after the last entry stays null

// The vector under construction; frees whatever it holds unless handed over.
class ArgVector {
public:
    ArgVector() : slots_(static_cast<char **>(std::calloc(kSlots, sizeof(char *)))) {}
    ~ArgVector()
    {
        int n = static_cast<int>(count_);
        os_free_cmdline_argc_argv(&n, &slots_);
    }
    ArgVector(const ArgVector &) = delete;
    ArgVector &operator=(const ArgVector &) = delete;

    bool ok() const { return slots_ != nullptr; }

    int32_t add(const char *begin, std::size_t len) noexcept
    {
        if (count_ + 1 >= kSlots)
            return OS_RC_TOO_MANY_ARGS;
        char *copy = static_cast<char *>(std::malloc(len + 1));
        if (copy == nullptr)
            return OS_RC_NO_MEMORY;
        std::memcpy(copy, begin, len);
        copy[len] = '\0';
        slots_[count_++] = copy;
        return OS_RC_SUCCESS;
    }

    void hand_over(unsigned *argc, char ***argv) noexcept
    {
        *argc = count_;
        *argv = slots_;
        slots_ = nullptr;
        count_ = 0;
    }

private:
    char **slots_;
    unsigned count_ = 0;
};

// os_is_char_space, with the ASCII bytes answered at once: every code page agrees on them
// (the blank and 0x09 to 0x0D are space characters, the graphic characters are not), and
// they make up most of a command line.
inline bool is_space(const char *p, int n) noexcept
{
    const auto b = static_cast<unsigned char>(*p);
    if (b == 0x20 || (b >= 0x09 && b <= 0x0D))
        return true;
    if (b > 0x20 && b < 0x7F)
        return false;
    return os_is_char_space(p, n) != 0;
}

// The product's quoting: a double quote opens an argument only where one begins and closes
// it only before a space or the end; there is no escape character.
int32_t split(const char *line, ArgVector &args) noexcept
{
    const std::size_t total = std::strlen(line);
    const char *const end = line + total;
    const char *token = line;
    bool quoted = false;
    for (const char *p = line;; ) {
        const std::size_t len = p < end ? osl::str::char_len(p) : 1;
        const auto remaining = static_cast<int>(end - p);
        const bool space = p < end && is_space(p, remaining);
        if (*p == '"' && len == 1) {
            if (!quoted) {
                if (token != p)
                    return OS_RC_BAD_QUOTE;     // a quote inside a token
                quoted = true;
            } else {
                if (p[1] != '\0' && !is_space(p + 1, remaining - 1))
                    return OS_RC_BAD_QUOTE;     // text right after the closing quote
                const int32_t rc = args.add(token + 1, static_cast<std::size_t>(p - token - 1));
                if (rc != OS_RC_SUCCESS)
                    return rc;
                quoted = false;
                token = p + 1;
            }
        } else if (p == end || space) {
            if (quoted) {
                if (p == end)
                    return OS_RC_BAD_QUOTE;     // unclosed
            } else {
                if (token < p) {
                    const int32_t rc = args.add(token, static_cast<std::size_t>(p - token));
                    if (rc != OS_RC_SUCCESS)
                        return rc;
                }
                token = p + len;
            }
        }
        if (p == end)
            return OS_RC_SUCCESS;
        p += len;
    }
}

} // namespace

extern "C" int32_t __cdecl os_convert_cmdline_to_argv(const char *cmdline, unsigned *argc, char ***argv) noexcept
{
    if (argc != nullptr)
        *argc = 0;
    if (argv != nullptr)
        *argv = nullptr;
    if (argc == nullptr || argv == nullptr)
        return OS_RC_INVALID_ARG;
    ArgVector args;
    if (!args.ok())
        return OS_RC_NO_MEMORY;
    char module[OS_PATH_SIZE];
    if (os_get_module_file_name(module, 1) == nullptr)
        return OS_RC_NO_MEMORY;
    int32_t rc = args.add(module, std::strlen(module));
    if (rc == OS_RC_SUCCESS && cmdline != nullptr)
        rc = split(cmdline, args);
    if (rc == OS_RC_SUCCESS)
        args.hand_over(argc, argv);
    return rc;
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
