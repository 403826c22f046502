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

// The layer never fails to give a text: for a layer code it cannot resolve it gives one of
// its own saying so. The reason, or null for a real text.
const char *unresolved(const char *text, int code)
{
    char unknown[64];
    std::snprintf(unknown, sizeof unknown, "Error: Invalid params for ret code: %d", code);
    if (std::strcmp(text, unknown) == 0)
        return "the catalog has no such status code";
    if (std::strncmp(text, "Can't Open the messages file: ", 30) == 0)
        return "the catalog dat\\yosifs_msg.eng beside the DLL's directory cannot be opened";
    if (std::strncmp(text, "Error in reading ", 17) == 0)
        return "the catalog dat\\yosifs_msg.eng cannot be read";
    return nullptr;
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
    if (const char *why = unresolved(text, static_cast<int>(static_cast<unsigned>(code)))) {
        std::fprintf(stderr, "lwctl: no text for code %s: %s\n", argv[0], why);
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
