/*
 * Gives the parsed command line its option lookups, defines the table of commands that lwctl's
 * dispatcher searches by name, and converts between the layer's ANSI texts and UTF-16 for the
 * commands. commands() builds its table once, as a function-local static, and hands out a
 * reference to it. Each entry's run pointer is the function called once the arguments have been
 * sorted and counted.
 */
#include "commands.h"
#include "output.h"

#include "os/core/os_layer.h"
#include "os/core/win32.h"
#include "service/text.h"

namespace lwctl {

// True when the option occurs at all, with or without a value.
bool Invocation::flag(std::wstring_view name) const
{
    for (const auto &o : options)
        if (o.first == name)
            return true;
    return false;
}

// Keeps scanning after a match so the last occurrence wins: "--timeout 5 --timeout 10" gives "10".
const wchar_t *Invocation::value(std::wstring_view name) const
{
    const wchar_t *found = nullptr;
    for (const auto &o : options)
        if (o.first == name)
            found = o.second;
    return found;
}

const std::vector<Command> &commands()
{
    // min_args and max_args count only plain arguments: install accepts one to three besides
    // --demand. Entries without options leave flags and valued null.
    static const std::vector<Command> kCommands = {
        {L"encrypt", L"encrypt TEXT", L"print TEXT scrambled as the installer expects a password", 1, 1,
         cmd_encrypt},
        {L"whoami", L"whoami", L"print DOMAIN\\user of the current account", 0, 0, cmd_whoami},
        {L"grant", L"grant USER RIGHT", L"grant an account right (e.g. SeServiceLogonRight)", 2, 2, cmd_grant},
        {L"install", L"install [--demand] EXE_DIR [USER [PASSWORD]]",
         L"install and start the agent's launch service (--demand: demand start, not started)", 1, 3,
         cmd_install, L"--demand"},
        {L"status", L"status [ROOT]",
         L"show the launch service of installation ROOT (default: lwctl's dir\\..): name, state, "
         L"start type, account, command line", 0, 1, cmd_status},
        {L"start", L"start [--timeout SECONDS] [EXE_DIR]",
         L"start the agent's launch service and wait until it runs (default EXE_DIR: lwctl's dir; "
         L"SECONDS: 30)", 0, 1, cmd_start, nullptr, L"--timeout"},
        {L"stop", L"stop [--timeout SECONDS] [EXE_DIR]",
         L"stop the agent's launch service and wait until it has stopped (default EXE_DIR: lwctl's "
         L"dir; SECONDS: 30)", 0, 1, cmd_stop, nullptr, L"--timeout"},
        {L"remove", L"remove [EXE_DIR]",
         L"stop and remove the agent's launch service (default EXE_DIR: lwctl's dir)", 0, 1, cmd_remove},
        {L"errtext", L"errtext CODE [LANG]",
         L"print the text of a status code or system error code (LANG: a language id below)",
         1, 2, cmd_errtext},
        {L"argv", L"argv LINE",
         L"print the argument vector the layer makes of LINE, one entry per line (slot 0: the module)",
         1, 1, cmd_argv},
        {L"df", L"df PATH", L"print the free space of PATH's drive in units of 1000 bytes", 1, 1, cmd_df},
        {L"pack", L"pack DIR ARCHIVE", L"write every file below DIR into the directory archive ARCHIVE",
         2, 2, cmd_pack},
        {L"unpack", L"unpack ARCHIVE DIR", L"recreate the files of the directory archive ARCHIVE below DIR",
         2, 2, cmd_unpack},
        {L"tmpdir", L"tmpdir", L"print the temporary and the persistent directory (creating the latter)",
         0, 0, cmd_tmpdir},
    };
    return kCommands;
}

std::wstring status_text(int32_t rc)
{
    char text[2048] = "";
    // The text is fetched in the wanted language, then converted from the ANSI code page.
    os_get_ret_code_string(rc, text, OS_LANG_REQUEST_WANTED);
    std::wstring s = svc::from_ansi(text);
    // System texts end in a line break of their own.
    while (!s.empty() && (s.back() == L'\r' || s.back() == L'\n'))
        s.pop_back();
    return s;
}

// On failure the message names the active code page, from GetACP, so the user sees which one the
// argument could not be written in.
bool ansi_argument(const wchar_t *arg, std::string &out)
{
    if (svc::to_ansi_exact(arg, out))
        return true;
    err({L"lwctl: '", arg, L"' cannot be passed to the os_ layer: it is not representable in the "
         L"ANSI code page (", std::to_wstring(::GetACP()), L")\n"});
    return false;
}

} // namespace lwctl
