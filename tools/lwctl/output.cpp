#include "output.h"

#include "os/core/win32.h"
#include "service/text.h"

#include <algorithm>
#include <new>

namespace lwctl {

namespace {

// WriteConsoleW refuses large writes on older systems (its buffer is 64 KB, shared).
constexpr std::size_t kConsoleChunk = 8192;

void write_console(HANDLE h, std::wstring_view text)
{
    while (!text.empty()) {
        std::size_t n = std::min(text.size(), kConsoleChunk);
        if (n < text.size() && n > 1 && IS_HIGH_SURROGATE(text[n - 1]))
            --n;                            // a pair stays in one write
        DWORD written = 0;
        if (!::WriteConsoleW(h, text.data(), static_cast<DWORD>(n), &written, nullptr) || written == 0)
            return;
        text.remove_prefix(written);
    }
}

void write_file(HANDLE h, std::string_view bytes)
{
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)
            || written == 0)
            return;                         // a closed pipe: the reader has gone
        bytes.remove_prefix(written);
    }
}

void write(DWORD which, std::initializer_list<std::wstring_view> pieces) noexcept
{
    const HANDLE h = ::GetStdHandle(which);
    if (h == nullptr || h == INVALID_HANDLE_VALUE)
        return;                             // started without that stream: nowhere to write
    try {
        std::wstring text;
        for (std::wstring_view p : pieces)
            text += p;
        DWORD mode = 0;
        if (::GetConsoleMode(h, &mode))
            write_console(h, text);
        else
            write_file(h, file_bytes(text));
    } catch (const std::bad_alloc &) {
    }
}

} // namespace

std::string file_bytes(std::wstring_view text)
{
    std::wstring clean;
    clean.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\n') {
            clean += L"\r\n";
        } else if (IS_HIGH_SURROGATE(c) && i + 1 < text.size() && IS_LOW_SURROGATE(text[i + 1])) {
            clean += c;
            clean += text[++i];
        } else if (IS_HIGH_SURROGATE(c) || IS_LOW_SURROGATE(c)) {
            clean += L'\xFFFD';             // a name the system holds may be broken: still show it
        } else {
            clean += c;
        }
    }
    std::string bytes;
    svc::to_utf8(clean, bytes);             // cannot fail: no unpaired surrogate is left
    return bytes;
}

void out(std::initializer_list<std::wstring_view> pieces) noexcept
{
    write(STD_OUTPUT_HANDLE, pieces);
}

void err(std::initializer_list<std::wstring_view> pieces) noexcept
{
    write(STD_ERROR_HANDLE, pieces);
}

} // namespace lwctl
