// Message formatting: a catalog message looked up by id and formatted with the caller's
// parameters into a new heap string.
#include "os/msg/catalog.h"
#include "os/msg/os_msg.h"
#include "os/msg/paramfmt.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Handed out when not even the error text can be allocated; never released.
const char kNoStorage[] = "Not enough storage for formatting message";

int32_t format_into(msg_catalog *cat, int id, const char *name, char **out, va_list args)
{
    const char *text = nullptr;
    int32_t rc = osl::msg::lookup_message(cat, id, name, &text);
    if (rc != OS_RC_SUCCESS)
        return rc;
    // The record lives for this call only, so it stays on the stack.
    string_params rec;
    osl::msg::init_record(&rec, args);
    int length = 0;
    rc = osl::msg::measure(text, &rec, &length);
    if (rc == OS_RC_SUCCESS) {
        // Zero-filled as the callers expect; malloc and memset cost less than calloc here.
        const size_t size = static_cast<size_t>(length) + 5;
        *out = static_cast<char *>(std::malloc(size));
        if (*out == nullptr)
            rc = OS_RC_NO_MEMORY;
        else
            std::memset(*out, 0, size);
    }
    if (rc == OS_RC_SUCCESS)
        rc = osl::msg::format_record(text, *out, &rec, static_cast<unsigned>(length) + 1);
    osl::msg::release_texts(&rec);
    return rc;
}

} // namespace

extern "C" int32_t __cdecl os_vformat_msg(msg_catalog *cat, int id, const char *name, int, int,
                                          char **out, va_list args) noexcept
{
    if (out != nullptr)
        *out = nullptr;
    const int32_t rc = cat == nullptr || out == nullptr ? OS_RC_INVALID_ARG
                                                        : format_into(cat, id, name, out, args);
    if (out == nullptr || rc == OS_RC_SUCCESS || (*out != nullptr && (*out)[0] != '\0'))
        return rc;

    // A failed call still leaves the caller a text to show.
    std::free(*out);
    *out = nullptr;
    char text[64];
    std::snprintf(text, sizeof text, "os_format_msg error %ld", static_cast<long>(rc));
    *out = static_cast<char *>(std::malloc(std::strlen(text) + 1));
    if (*out == nullptr) {
        *out = const_cast<char *>(kNoStorage);
        return OS_RC_NO_MEMORY;
    }
    std::strcpy(*out, text);
    return rc;
}

extern "C" int32_t __cdecl os_format_msg(msg_catalog *cat, int id, const char *name, int unused1,
                                         int unused2, char **out, ...) noexcept
{
    va_list args;
    va_start(args, out);
    const int32_t rc = os_vformat_msg(cat, id, name, unused1, unused2, out, args);
    va_end(args);
    return rc;
}

extern "C" int32_t __cdecl os_format_msg_free(char **text) noexcept
{
    if (text == nullptr)
        return OS_RC_INVALID_ARG;
    if (*text != nullptr && *text != kNoStorage) {
        std::free(*text);
        *text = nullptr;
    }
    return OS_RC_SUCCESS;
}
