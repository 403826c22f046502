#include "commands.h"
#include "os/core/os_layer.h"

namespace lwctl {

const std::vector<Command> &commands()
{
    static const std::vector<Command> kCommands = {
        {"encrypt", "encrypt TEXT", "print TEXT scrambled as the installer expects a password", 1, 1, cmd_encrypt},
        {"whoami", "whoami", "print DOMAIN\\user of the current account", 0, 0, cmd_whoami},
        {"grant", "grant USER RIGHT", "grant an account right (e.g. SeServiceLogonRight)", 2, 2, cmd_grant},
        {"install", "install [--demand] EXE_DIR [USER [PASSWORD]]",
         "install and start the agent's launch service (--demand: demand start, not started)", 1, 3, cmd_install,
         "--demand"},
        {"status", "status [ROOT]",
         "show the launch service of installation ROOT (default: lwctl's dir\\..): name, state, "
         "start type, account", 0, 1, cmd_status},
        {"remove", "remove [EXE_DIR]",
         "stop and remove the agent's launch service (default EXE_DIR: lwctl's dir)", 0, 1, cmd_remove},
        {"errtext", "errtext CODE [LANG]",
         "print the text of a status code or system error code (LANG: a language id below)",
         1, 2, cmd_errtext},
        {"argv", "argv LINE",
         "print the argument vector the layer makes of LINE, one entry per line (slot 0: the module)",
         1, 1, cmd_argv},
        {"df", "df PATH", "print the free space of PATH's drive in units of 1000 bytes", 1, 1, cmd_df},
        {"pack", "pack DIR ARCHIVE", "write every file below DIR into the directory archive ARCHIVE", 2, 2,
         cmd_pack},
        {"unpack", "unpack ARCHIVE DIR", "recreate the files of the directory archive ARCHIVE below DIR",
         2, 2, cmd_unpack},
        {"tmpdir", "tmpdir", "print the temporary and the persistent directory (creating the latter)", 0,
         0, cmd_tmpdir},
    };
    return kCommands;
}

std::string status_text(int32_t rc)
{
    char text[2048] = "";
    os_get_ret_code_string(rc, text, OS_LANG_REQUEST_WANTED);
    std::string s = text;
    // System texts end in a line break of their own.
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n'))
        s.pop_back();
    return s;
}

} // namespace lwctl
