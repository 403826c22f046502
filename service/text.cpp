// Text between the ANSI code page, UTF-16 and UTF-8.
#include "service/text.h"

#include "os/core/win32.h"

namespace svc {

namespace {

// The first call measures and the second fills. A failed measure gives an empty result, which
// from_utf8 reads as a failure.
std::wstring widen(UINT cp, DWORD flags, const char *bytes, int size)
{
    // An empty input answers empty without calling the system.
    if (size == 0)
        return {};
    const int chars = ::MultiByteToWideChar(cp, flags, bytes, size, nullptr, 0);
    if (chars <= 0)
        return {};
    std::wstring out(static_cast<std::size_t>(chars), L'\0');
    ::MultiByteToWideChar(cp, flags, bytes, size, &out[0], chars);
    return out;
}

std::string narrow(UINT cp, DWORD flags, std::wstring_view text, BOOL *used_default)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    // The same flag goes to both calls, so the filling call leaves the final answer in it.
    const int bytes = ::WideCharToMultiByte(cp, flags, text.data(), size, nullptr, 0, nullptr,
                                            used_default);
    if (bytes <= 0)
        return {};
    std::string out(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(cp, flags, text.data(), size, &out[0], bytes, nullptr, used_default);
    return out;
}

} // namespace

std::wstring from_ansi(const char *text)
{
    if (text == nullptr)
        return {};
    std::string_view s{text};
    // The string_view measures the text without its terminator, so no NUL is converted.
    return widen(CP_ACP, 0, s.data(), static_cast<int>(s.size()));
}

bool to_ansi_exact(std::wstring_view text, std::string &out)
{
    if (has_unpaired_surrogate(text))
        return false;
    // Best fit would turn a character into a look-alike ("ā" into "a"): another name.
    BOOL used_default = FALSE;
    std::string bytes = narrow(CP_ACP, WC_NO_BEST_FIT_CHARS, text, &used_default);
    // The round trip settles what the flags leave open in some code pages.
    std::wstring back = widen(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()));
    const bool exact = !used_default && back == text;
    // The text may be a password: no copy of it is freed unwiped.
    wipe(back);
    if (!exact) {
        wipe(bytes);
        return false;
    }
    out = std::move(bytes);
    return true;
}

std::string to_ansi_lossy(std::wstring_view text)
{
    return narrow(CP_ACP, 0, text, nullptr);
}

bool to_utf8(std::wstring_view text, std::string &out)
{
    if (has_unpaired_surrogate(text))
        return false;
    out = narrow(CP_UTF8, 0, text, nullptr);
    // Each UTF-16 unit becomes at least one byte, so a result shorter than the text means narrow
    // failed and returned empty. For example, "ab" must give at least 2 bytes.
    return out.size() >= text.size();
}

bool from_utf8(std::string_view bytes, std::wstring &out)
{
    std::wstring text = widen(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                              static_cast<int>(bytes.size()));
    // An empty result from non-empty bytes can only come from a rejected conversion.
    if (text.empty() && !bytes.empty())
        return false;
    out = std::move(text);
    return true;
}

void wipe(std::string &s) noexcept
{
    if (!s.empty())
        ::SecureZeroMemory(&s[0], s.size());
}

void wipe(std::wstring &s) noexcept
{
    if (!s.empty())
        ::SecureZeroMemory(&s[0], s.size() * sizeof(wchar_t));
}

bool has_unpaired_surrogate(std::wstring_view text) noexcept
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            // A high surrogate needs a low one right after it, and the pair is skipped together. A
            // low surrogate met on its own is unpaired.
            if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return true;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return true;
        }
    }
    return false;
}

bool to_stored_bytes(std::wstring_view text, std::string &out)
{
    // A text that itself starts with the mark is marked too, so it reads back unchanged.
    if (to_ansi_exact(text, out)) {
        // compare also works when out is shorter than the mark, and only an actual prefix match
        // goes on to be marked.
        if (out.compare(0, kUtf8Mark.size(), kUtf8Mark) != 0)
            return true;
        // The ANSI bytes are wiped before assign overwrites them.
        wipe(out);
    }
    std::string utf8;
    if (!to_utf8(text, utf8))
        return false;
    // Reserving first keeps the appended UTF-8 from reallocating the buffer and freeing an unwiped
    // copy of the text.
    out.reserve(kUtf8Mark.size() + utf8.size());
    out.assign(kUtf8Mark);
    out += utf8;
    wipe(utf8);
    return true;
}

std::wstring from_stored_bytes(std::string_view bytes, bool allow_mark)
{
    std::wstring text;
    // If the part after the mark is not valid UTF-8, or marks are not allowed, the whole byte
    // string, mark included, is read as ANSI.
    if (allow_mark && bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark
        && from_utf8(bytes.substr(kUtf8Mark.size()), text))
        return text;
    return widen(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()));
}

} // namespace svc
