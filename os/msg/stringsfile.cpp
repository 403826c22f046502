// Strings files: one string per line into a heap array, in one language or two.
#include "os/core/handle.h"
#include "os/dirs/paths/os_paths.h"
#include "os/msg/catalog.h"
#include "os/msg/os_msg.h"
#include "os/str/mbcs.h"
#include "os/str/os_str.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kLineSize = 512;         // a longer line is read in pieces
constexpr std::size_t kDefaultCapacity = 1024;
constexpr std::size_t kMaxSeparator = 31;
constexpr unsigned kCountFlag = 2;
constexpr unsigned kSeparatorFlag = 8;
constexpr const char kDefaultSeparator[] = "- ";
constexpr const char kLangSeparator[] = "#~Sep@#";
constexpr int kJapanese = 3;

void free_strings(char **strings) noexcept
{
    if (strings == nullptr)
        return;
    for (char **p = strings; *p != nullptr; ++p)
        std::free(*p);
    std::free(strings);
}

// The strings read so far, released on every path unless handed to the caller.
class StringsArray {
public:
    StringsArray() = default;
    StringsArray(const StringsArray &) = delete;
    StringsArray &operator=(const StringsArray &) = delete;
    ~StringsArray() { free_strings(strings_); }

    // Room for capacity strings and the null entry after them.
    bool allocate(std::size_t capacity) noexcept
    {
        if (capacity >= SIZE_MAX / sizeof(char *))
            return false;
        strings_ = static_cast<char **>(std::calloc(capacity + 1, sizeof(char *)));
        return strings_ != nullptr;
    }

    bool push(const char *text) noexcept
    {
        const std::size_t len = std::strlen(text);
        char *copy = static_cast<char *>(std::malloc(len + 1));
        if (copy == nullptr)
            return false;
        std::memcpy(copy, text, len + 1);
        strings_[count_++] = copy;
        return true;
    }

    std::size_t count() const noexcept { return count_; }

    // Hands the array over; the index of its last string goes to *last.
    char **release(int *last) noexcept
    {
        if (last != nullptr)
            *last = static_cast<int>(count_) - 1;
        char **strings = strings_;
        strings_ = nullptr;
        return strings;
    }

private:
    char **strings_ = nullptr;
    std::size_t count_ = 0;
};

bool is_space(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Nothing but white space, carriage returns and line feeds (or nothing at all).
bool is_blank(const char *s) noexcept
{
    for (const char *p = s; *p != '\0'; p += osl::str::char_len(p))
        if (!is_space(*p))
            return false;
    return true;
}

// Cuts the carriage returns and line feeds that end s.
void trim_line_end(char *s) noexcept
{
    char *end = s;
    for (char *p = s; *p != '\0';) {
        const std::size_t len = osl::str::char_len(p);
        if (*p != '\r' && *p != '\n')
            end = p + len;
        p += len;
    }
    *end = '\0';
}

// The first line: a decimal number after optional white space and sign, read up to the first
// other character; 0 when there is none. Saturates instead of overflowing.
long long parse_count(const char *s) noexcept
{
    while (is_space(*s))
        ++s;
    const bool negative = *s == '-';
    if (*s == '-' || *s == '+')
        ++s;
    long long value = 0;
    for (; *s >= '0' && *s <= '9'; ++s)
        if (value < LLONG_MAX / 100)
            value = value * 10 + (*s - '0');
    return negative ? -value : value;
}

// The next line of f into line, or its next 511 bytes when it is longer (fgets). False at
// the end of the file.
bool read_line_piece(std::FILE *f, char (&line)[kLineSize]) noexcept
{
    if (std::fgets(line, kLineSize, f) == nullptr)
        return false;
    const std::size_t last = kLineSize - 2;
    if (std::strlen(line) != last + 1 || line[last] == '\n' || !osl::str::dbcs_on())
        return true;
    // A full piece: when its last byte opens a double-byte character, that byte goes back to
    // the stream and starts the next piece, so neither piece holds half a character.
    const char *p = line;
    while (p < line + last)
        p += osl::str::char_len(p);
    if (p == line + last && osl::str::is_locale_lead(static_cast<unsigned char>(*p))) {
        std::ungetc(static_cast<unsigned char>(*p), f);
        line[last] = '\0';
    }
    return true;
}

// The capacity of the array: kDefaultCapacity, or with the count flag the number on the
// first line. A negative count leaves no room for the closing null entry and is refused.
int32_t read_capacity(std::FILE *f, unsigned flags, std::size_t *capacity) noexcept
{
    *capacity = kDefaultCapacity;
    if ((flags & kCountFlag) == 0)
        return OS_RC_SUCCESS;
    char line[kLineSize];
    if (!read_line_piece(f, line))
        return OS_RC_UNEXPECTED_EOF;
    const long long count = parse_count(line);
    if (count < 0)
        return OS_RC_WRONG_STRING_COUNT;
    if (static_cast<unsigned long long>(count) >= SIZE_MAX / sizeof(char *))
        return OS_RC_NO_MEMORY_ARRAY;
    *capacity = static_cast<std::size_t>(count);
    return OS_RC_SUCCESS;
}

} // namespace

extern "C" int32_t __cdecl os_read_strings_file(char ***array, const char *file, unsigned flags,
                                                const char *separator, int *last) noexcept
{
    if (array != nullptr)
        *array = nullptr;
    if (last != nullptr)
        *last = -1;
    if (array == nullptr || separator == nullptr)
        return OS_RC_INVALID_ARG;
    const bool split = (flags & kSeparatorFlag) != 0;
    if (split && std::strlen(separator) > kMaxSeparator)
        return OS_RC_INVALID_ARG;
    if (separator[0] == '\0')
        separator = kDefaultSeparator;
    if (file == nullptr)
        return OS_RC_NO_FILE_NAME;
    osl::UniqueFile f{std::fopen(file, "r")};
    if (!f)
        return OS_RC_CANNOT_OPEN;

    std::size_t capacity = 0;
    const int32_t rc = read_capacity(f.get(), flags, &capacity);
    if (rc != OS_RC_SUCCESS)
        return rc;
    StringsArray strings;
    if (!strings.allocate(capacity))
        return OS_RC_NO_MEMORY_ARRAY;
    const std::size_t skip = std::strlen(separator);
    char line[kLineSize];
    while (strings.count() < capacity && read_line_piece(f.get(), line)) {
        trim_line_end(line);
        if (line[0] == '\0')
            continue;
        const char *text = line;
        if (split)
            if (const char *hit = os_strstr(line, separator))
                text = hit + skip;
        if (!strings.push(text))
            return OS_RC_NO_MEMORY_ARRAY;
    }
    const bool fits = (flags & kCountFlag) != 0 ? strings.count() == capacity
                                                : strings.count() < capacity;
    if (!fits)
        return OS_RC_WRONG_STRING_COUNT;
    *array = strings.release(last);
    return OS_RC_SUCCESS;
}

extern "C" int32_t __cdecl os_init_strings_array(char ***array, const char *file, unsigned flags,
                                                 const char *separator) noexcept
{
    int last = -1;
    return os_read_strings_file(array, file, flags, separator, &last);
}

extern "C" int32_t __cdecl os_read_multi_lang_strings_file(char ***array, const char *file,
                                                           unsigned flags, int lang,
                                                           int *last) noexcept
{
    if (array != nullptr)
        *array = nullptr;
    if (last != nullptr)
        *last = -1;
    if (array == nullptr)
        return OS_RC_INVALID_ARG;
    if (file == nullptr)
        return OS_RC_NO_FILE_NAME;
    char path[OS_PATH_SIZE];
    int32_t rc = osl::msg::data_file_path(file, path);
    if (rc != OS_RC_SUCCESS)
        return rc;
    if (!os_is_file_exist(path))
        return OS_RC_NOT_EXIST;
    osl::UniqueFile f{std::fopen(path, "r")};
    if (!f)
        return OS_RC_CANNOT_OPEN;

    std::size_t capacity = 0;
    rc = read_capacity(f.get(), flags, &capacity);
    if (rc != OS_RC_SUCCESS)
        return rc;
    StringsArray strings;
    if (!strings.allocate(capacity))
        return OS_RC_NO_MEMORY_ARRAY;
    const std::size_t skip = sizeof kLangSeparator - 1;
    char line[kLineSize];
    while (strings.count() < capacity) {
        bool found = false;
        while (!found && read_line_piece(f.get(), line))
            found = !is_blank(line);
        if (!found)
            break;
        char *first = os_strstr(line, kLangSeparator);
        if (first == nullptr)
            return OS_RC_CORRUPT_FILE;
        char *text = first + skip;
        char *second = os_strstr(text, kLangSeparator);
        if (lang == kJapanese) {
            if (second == nullptr)
                return OS_RC_CORRUPT_FILE;
            text = second + skip;
        } else if (second != nullptr) {
            *second = '\0';
        }
        trim_line_end(text);
        if (is_blank(text))
            return OS_RC_CORRUPT_FILE;
        if (!strings.push(text))
            return OS_RC_NO_MEMORY_ARRAY;
    }
    if (strings.count() >= capacity)
        return OS_RC_WRONG_STRING_COUNT;
    *array = strings.release(last);
    return OS_RC_SUCCESS;
}

extern "C" int32_t __cdecl os_free_strings_array(char ***array) noexcept
{
    if (array != nullptr) {
        free_strings(*array);
        *array = nullptr;
    }
    return OS_RC_SUCCESS;
}
