// lwctl errtext
#include "commands.h"
#include "output.h"

#include "os/core/os_layer.h"
#include "service/text.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace lwctl {

namespace {

// A whole number in decimal or, with 0x, hexadecimal; codes above 0x7FFFFFFF (HRESULTs)
// wrap to the negative int the library takes.
bool parse_number(const wchar_t *s, long long *value)
{
    wchar_t *end = nullptr;
    const long long v = std::wcstoll(s, &end, 0);
    if (end == s || *end != L'\0' || v < -0x80000000LL || v > 0xFFFFFFFFLL)
        return false;
    *value = v;
    return true;
}

// The layer never fails to give a text: for a layer code it cannot resolve it gives one of
// its own saying so. The reason, or null for a real text.
const wchar_t *unresolved(const char *text, int code)
{
    char unknown[64];
    std::snprintf(unknown, sizeof unknown, "Error: Invalid params for ret code: %d", code);
    if (std::strcmp(text, unknown) == 0)
        return L"the catalog has no such status code";
    if (std::strncmp(text, "Can't Open the messages file: ", 30) == 0)
        return L"the catalog dat\\yosifs_msg.eng beside the DLL's directory cannot be opened";
    if (std::strncmp(text, "Error in reading ", 17) == 0)
        return L"the catalog dat\\yosifs_msg.eng cannot be read";
    return nullptr;
}

} // namespace

int cmd_errtext(const Invocation &inv)
{
    long long code = 0;
    long long lang = OS_LANG_REQUEST_WANTED;
    if (!parse_number(inv.args[0], &code) || (inv.args.size() > 1 && !parse_number(inv.args[1], &lang))) {
        err({L"lwctl: CODE and LANG are numbers (decimal or 0x hexadecimal)\n"});
        return kExitUsage;
    }
    os_setlocale(LC_ALL, "");
    // Layer texts may be as long as their catalog line; system texts fit in 512 bytes.
    char text[2048] = "";
    os_get_ret_code_string(static_cast<int>(static_cast<unsigned>(code)), text, static_cast<int>(lang));
    if (text[0] == '\0') {
        err({L"lwctl: the system has no text for code ", std::to_wstring(code), L"\n"});
        return kExitFailed;
    }
    if (const wchar_t *why = unresolved(text, static_cast<int>(static_cast<unsigned>(code)))) {
        err({L"lwctl: no text for code ", inv.args[0], L": ", why, L"\n"});
        return kExitFailed;
    }
    // System texts end in a line break of their own.
    std::wstring s = svc::from_ansi(text);
    while (!s.empty() && (s.back() == L'\r' || s.back() == L'\n' || s.back() == L' '))
        s.pop_back();
    out({s, L"\n"});
    return kExitOk;
}

} // namespace lwctl
