// The hot string functions and the numeric conversions against the C runtime on the same
// data: about 1 MB of text, ASCII on a single-byte system, mixed double-byte text (with
// trail bytes equal to '\\' where the code page has them) on a double-byte one.
#include "bench.h"

#include "os/core/os_layer.h"
#include "os/core/win32.h"

#include <cstdlib>
#include <cstring>
#include <mbstring.h>
#include <string>

namespace {

// 1 MiB, 1,048,576 bytes; the loop below may go up to 3 bytes past it, and the reserve's extra 64
// covers that.
constexpr std::size_t kTextBytes = 1 << 20;

// Text in the system code page; words of ASCII and, on a double-byte system, double-byte
// characters. It holds no '#' and no '|'.
std::string make_text(bool multibyte)
{
    // Each sample character is converted to the system code page. Any that does not come out as
    // exactly two bytes is replaced by "ab", so every entry is two bytes long.
    std::string dbcs[4];
    if (multibyte) {
        const wchar_t *const samples[] = {L"\x8868", L"\x30BD", L"\x4E2D", L"\xFF21"};
        for (int i = 0; i < 4; ++i) {
            char buf[8];
            const int n = ::WideCharToMultiByte(CP_ACP, 0, samples[i], 1, buf, sizeof buf, nullptr, nullptr);
            dbcs[i] = n == 2 ? std::string(buf, 2) : std::string("ab");
        }
    }
    std::string s;
    s.reserve(kTextBytes + 64);
    // A fixed-seed linear congruential generator makes the same text on every run.
    unsigned seed = 12345;
    while (s.size() < kTextBytes) {
        seed = seed * 1103515245u + 12345u;
        // r takes 15 bits. For example, r = 33: on a double-byte system 33 % 3 == 0 adds dbcs[33 %
        // 4], which is dbcs[1], and 33 % 11 == 0 with 33 odd then adds a space.
        const unsigned r = (seed >> 16) & 0x7FFF;
        if (multibyte && r % 3 == 0)
            s += dbcs[r % 4];
        else
            s += static_cast<char>('a' + r % 26);
        if (r % 11 == 0)
            s += r % 2 ? ' ' : '\\';
    }
    return s;
}

} // namespace

LW_BENCH("strings, about 1 MB of text, one call each")
{
    using lwbench::keep;
    using lwbench::row;
    const bool mb = os_is_dbcs_on() != 0;
    const std::string text = make_text(mb);
    // The text holds neither '#' nor '|', so searching for '#' scans all 1 MB before finding it.
    std::string found = text + "#|";                 // the searched character at the end
    // A separate buffer with equal contents, so the comparison cannot stop early on equal pointers
    // and runs to the terminator.
    std::string same = text;                          // equal to text: compared to the end
    std::string upper = text;                         // differs only in case
    // Only the ASCII letters a to z are changed.
    for (char &c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    const char *t = text.c_str();
    const char *f = found.c_str();
    const char *s2 = same.c_str();
    const char *up = upper.c_str();
    const auto *ut = reinterpret_cast<const unsigned char *>(t);
    const auto *uf = reinterpret_cast<const unsigned char *>(f);
    const auto *us2 = reinterpret_cast<const unsigned char *>(s2);
    const auto *uup = reinterpret_cast<const unsigned char *>(up);
    // The text has no '#', so "\\ab#" can match only at the joint of the text and the appended
    // "#"; either way the search covers the whole string.
    const auto *needle = reinterpret_cast<const unsigned char *>("\\ab#");
    const int reps = 5;
    // Tokenizing writes into the text: each run splits a fresh copy at spaces and
    // backslashes, and both sides pay the same copy.
    std::string work;
    // Both os_strtok and std::strtok fit this function-pointer type, so one loop serves both
    // sides.
    const auto tokens = [&](char *(*next)(char *, const char *)) {
        work = text;
        for (char *p = next(&work[0], " \\"); p != nullptr; p = next(nullptr, " \\"))
            keep(p);
    };
    // _mbstok works on unsigned char, so it needs its own loop with the same copy and delimiters.
    const auto mbs_tokens = [&] {
        work = text;
        auto *w = reinterpret_cast<unsigned char *>(&work[0]);
        const auto *d = reinterpret_cast<const unsigned char *>(" \\");
        for (unsigned char *p = _mbstok(w, d); p != nullptr; p = _mbstok(nullptr, d))
            keep(p);
    };

    // On a single-byte system the byte functions are the fair comparison; on a double-byte one,
    // the runtime's _mbs functions, which step over lead and trail bytes.
    if (!mb) {
        row("os_strchr", [&] { keep(os_strchr(f, '#')); },
            "strchr", [&] { keep(std::strchr(f, '#')); }, reps);
        row("os_strrchr", [&] { keep(os_strrchr(f, '\\')); },
            "strrchr", [&] { keep(std::strrchr(f, '\\')); }, reps);
        row("os_strstr", [&] { keep(os_strstr(f, "\\ab#")); },
            "strstr", [&] { keep(std::strstr(f, "\\ab#")); }, reps);
        row("os_strcmp", [&] { keep(os_strcmp(t, s2)); },
            "strcmp", [&] { keep(std::strcmp(t, s2)); }, reps);
        row("os_stricmp", [&] { keep(os_stricmp(t, up)); },
            "_stricmp", [&] { keep(_stricmp(t, up)); }, reps);
        row("os_get_char_count", [&] { keep(os_get_char_count(t)); },
            "strlen", [&] { keep(std::strlen(t)); }, reps);
        row("os_strtok", [&] { tokens(&os_strtok); },
            "strtok", [&] { tokens(&std::strtok); }, reps);
    } else {
        row("os_strchr", [&] { keep(os_strchr(f, '#')); },
            "_mbschr", [&] { keep(_mbschr(uf, '#')); }, reps);
        row("os_strrchr", [&] { keep(os_strrchr(f, '\\')); },
            "_mbsrchr", [&] { keep(_mbsrchr(uf, '\\')); }, reps);
        row("os_strstr", [&] { keep(os_strstr(f, "\\ab#")); },
            "_mbsstr", [&] { keep(_mbsstr(uf, needle)); }, reps);
        row("os_strcmp", [&] { keep(os_strcmp(t, s2)); },
            "_mbscmp", [&] { keep(_mbscmp(ut, us2)); }, reps);
        row("os_stricmp", [&] { keep(os_stricmp(t, up)); },
            "_mbsicmp", [&] { keep(_mbsicmp(ut, uup)); }, reps);
        // This row runs 2 calls per round instead of 5.
        row("os_get_char_count", [&] { keep(os_get_char_count(t)); },
            "_mbslen", [&] { keep(_mbslen(ut)); }, 2);
        row("os_strtok", [&] { tokens(&os_strtok); }, "_mbstok", mbs_tokens, reps);
    }
}

LW_BENCH("numbers, 10000 texts per call")
{
    using lwbench::keep;
    using lwbench::row;
    std::vector<std::string> ints, doubles;
    unsigned seed = 777;
    for (int i = 0; i < 10000; ++i) {
        seed = seed * 1103515245u + 12345u;
        // seed >> 1 lies in 0 to 2^31-1, so v spans -1,073,741,823 to 1,073,741,824, both signs
        // within int32.
        const int v = static_cast<int>(seed >> 1) - 0x3FFFFFFF;
        ints.push_back(std::to_string(v));
        char buf[64];
        // Six decimals, e.g. v = 997000 gives "1000.000000".
        std::snprintf(buf, sizeof buf, "%.6f", v / 997.0);
        doubles.push_back(buf);
    }
    row("os_convert_to_long", [&] {
            for (const std::string &s : ints) {
                int32_t v;
                os_convert_to_long(s.c_str(), -1, &v);
                // The value is cast to unsigned to fit the sink; negative values wrap, which is
                // harmless there.
                keep(static_cast<unsigned long long>(v));
            }
        },
        "strtol", [&] {
            for (const std::string &s : ints)
                keep(static_cast<unsigned long long>(std::strtol(s.c_str(), nullptr, 10)));
        }, 3);
    row("os_convert_to_double", [&] {
            for (const std::string &s : doubles) {
                double v;
                os_convert_to_double(s.c_str(), -1, &v);
                keep(static_cast<unsigned long long>(v));
            }
        },
        "strtod", [&] {
            for (const std::string &s : doubles)
                keep(static_cast<unsigned long long>(std::strtod(s.c_str(), nullptr)));
        }, 3);
}
