// lwctl errtext
#include "os/core/os_layer.h"
#include "commands.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lwctl {

namespace {

// A whole number in decimal or, with 0x, hexadecimal; codes above 0x7FFFFFFF (HRESULTs)
// wrap to the negative int the library takes.
bool parse_number(const char *s, long long *value)
{
    char *end = nullptr;
    const long long v = std::strtoll(s, &end, 0);
    if (end == s || *end != '\0' || v < -0x80000000LL || v > 0xFFFFFFFFLL)
        return false;
    *value = v;
    return true;
}

} // namespace

int cmd_errtext(int argc, char **argv)
{
    long long code = 0;
    long long lang = OS_LANG_REQUEST_WANTED;
    if (!parse_number(argv[0], &code) || (argc > 1 && !parse_number(argv[1], &lang))) {
        std::fprintf(stderr, "lwctl: CODE and LANG are numbers (decimal or 0x hexadecimal)\n");
        return kExitUsage;
    }
    os_setlocale(LC_ALL, "");
    // Layer texts may be as long as their catalog line; system texts fit in 512 bytes.
    char text[2048] = "";
    os_get_ret_code_string(static_cast<int>(static_cast<unsigned>(code)), text, static_cast<int>(lang));
    if (text[0] == '\0') {
        std::fprintf(stderr, "lwctl: the system has no text for code %lld\n", code);
        return kExitFailed;
    }
    // System texts end in a line break of their own.
    size_t n = std::strlen(text);
    while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' '))
        text[--n] = '\0';
    std::printf("%s\n", text);
    return kExitOk;
}

} // namespace lwctl
