// lwctl: a command-line tool over launchwick.dll, used as an installer uses the library.
// It takes its arguments as UTF-16 (wmain, linked with -municode), so a folder beyond the
// ANSI code page reaches the launch service's wide functions intact.
#include "commands.h"
#include "output.h"

#include "os/core/lw_version.h"
#include "os/env/host/languages.h"
#include "service/text.h"

#include <algorithm>
#include <cwchar>
#include <new>
#include <string>

namespace {

// Makes two passes over the table: the first finds the widest synopsis, and the second pads each
// synopsis to that width so the summaries line up.
std::wstring usage_text()
{
    std::wstring s = L"usage: lwctl COMMAND [ARGS...]\n"
                     L"       lwctl -h | --help | /?     this help\n"
                     L"       lwctl --version            the library's version\n\ncommands:\n";
    std::size_t width = 0;
    for (const lwctl::Command &c : lwctl::commands())
        width = std::max(width, std::wcslen(c.synopsis));
    for (const lwctl::Command &c : lwctl::commands()) {
        const std::wstring synopsis = c.synopsis;
        s += L"  " + synopsis + std::wstring(width - synopsis.size(), L' ') + L"  " + c.summary + L"\n";
    }
    // The language ids errtext's LANG takes, with their names in the WantedLanguage setting.
    s += L"\nlanguage ids (errtext LANG):\n";
    // Right-aligns the ids: a number below 10 gets three spaces and any other two, so 5 gives "
    // 5 " and 12 gives "  12 ".
    auto id = [](int n) { return (n < 10 ? L"   " : L"  ") + std::to_wstring(n) + L" "; };
    for (const osl::env::Language &l : osl::env::kLanguages)
        s += id(l.id) + svc::from_ansi(l.setting_name) + L"\n";
    s += id(OS_LANG_REQUEST_OS) + L"the system's language\n";
    s += id(OS_LANG_REQUEST_WANTED) + L"the wanted language (the default)\n";
    s += L"\nOutput to a console is Unicode; to a pipe or file it is UTF-8.\n"
         L"Exit codes: 0 done, 1 failed (the reason is printed), 2 wrong command line.\n";
    return s;
}

// "help" counts here only as the first argument; run lets it through as a plain argument.
bool is_help(const wchar_t *arg)
{
    return std::wcscmp(arg, L"-h") == 0 || std::wcscmp(arg, L"--help") == 0
        || std::wcscmp(arg, L"/?") == 0 || std::wcscmp(arg, L"help") == 0;
}

// "--x" and "-x" (x an ASCII letter) are options; "-5" is a number and "C:\x" a path.
bool looks_like_option(const wchar_t *arg)
{
    // An arg not starting with '-' gives c = NUL, so arg[1] is read only when arg[0] is '-'; for
    // "" arg[0] is the terminator.
    const wchar_t c = arg[0] == L'-' ? arg[1] : L'\0';
    return c == L'-' || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

// Whether arg is one of the space-separated names in list (null: none).
bool listed(const wchar_t *list, const wchar_t *arg)
{
    if (list == nullptr)
        return false;
    // Padding both sides with spaces makes only whole names match: " --time " is not found in "
    // --timeout ".
    const std::wstring names = std::wstring(L" ") + list + L" ";
    return names.find(std::wstring(L" ") + arg + L" ") != std::wstring::npos;
}

int usage_error(const lwctl::Command &c, std::wstring_view why)
{
    lwctl::err({L"lwctl: ", why, L"\nusage: lwctl ", c.synopsis, L"\n"});
    return lwctl::kExitUsage;
}

int run(const lwctl::Command &c, int argc, wchar_t **argv)
{
    lwctl::Invocation inv;
    // argv[0] is the program and argv[1] the command, so arguments start at 2. Listed options are
    // matched before looks_like_option, so a known option is never refused as unknown.
    for (int i = 2; i < argc; ++i) {
        const wchar_t *arg = argv[i];
        if (is_help(arg) && std::wcscmp(arg, L"help") != 0) {
            lwctl::out({L"usage: lwctl ", c.synopsis, L"\n  ", c.summary, L"\n"});
            return lwctl::kExitOk;
        }
        if (listed(c.valued, arg)) {
            if (i + 1 == argc)
                return usage_error(c, std::wstring(L"option '") + arg + L"' for " + c.name + L" needs a value");
            // The value is the next argument, whatever it looks like, and i skips past it.
            inv.options.emplace_back(arg, argv[++i]);
        } else if (listed(c.flags, arg)) {
            inv.options.emplace_back(arg, nullptr);
        } else if (looks_like_option(arg)) {
            return usage_error(c, std::wstring(L"unknown option '") + arg + L"' for " + c.name);
        } else {
            inv.args.push_back(arg);
        }
    }
    const int n = static_cast<int>(inv.args.size());
    // The count is taken only after every argument is sorted, so options may appear anywhere among
    // the plain arguments.
    if (n < c.min_args || n > c.max_args)
        return usage_error(c, std::wstring(L"wrong number of arguments for ") + c.name);
    return c.run(inv);
}

int dispatch(int argc, wchar_t **argv)
{
    // With no command, the usage goes to standard error with exit code 2, while help that was
    // asked for goes to standard output with 0.
    if (argc < 2) {
        lwctl::err({usage_text()});
        return lwctl::kExitUsage;
    }
    if (is_help(argv[1])) {
        lwctl::out({usage_text()});
        return lwctl::kExitOk;
    }
    if (std::wcscmp(argv[1], L"--version") == 0 || std::wcscmp(argv[1], L"version") == 0) {
        lwctl::out({L"lwctl " LAUNCHWICK_VERSION_STRING L" (launchwick " LAUNCHWICK_VERSION_STRING L")\n"});
        return lwctl::kExitOk;
    }
    // Command names must match exactly, case included.
    for (const lwctl::Command &c : lwctl::commands())
        if (std::wcscmp(argv[1], c.name) == 0)
            return run(c, argc, argv);
    lwctl::err({L"lwctl: unknown command '", argv[1], L"'\n", usage_text()});
    return lwctl::kExitUsage;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    // Running out of memory while building any text or option list ends with exit code 1 and a
    // short message.
    try {
        return dispatch(argc, argv);
    } catch (const std::bad_alloc &) {
        lwctl::err({L"lwctl: out of memory\n"});
        return lwctl::kExitFailed;
    }
}
