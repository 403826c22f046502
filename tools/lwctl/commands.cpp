#include "tools/lwctl/commands.h"

namespace lwctl {

const std::vector<Command> &commands()
{
    static const std::vector<Command> kCommands = {
        {"encrypt", "encrypt TEXT", "print TEXT scrambled as the installer expects a password", 1, 1, cmd_encrypt},
        {"whoami", "whoami", "print DOMAIN\\user of the current account", 0, 0, cmd_whoami},
        {"grant", "grant USER RIGHT", "grant an account right (e.g. SeServiceLogonRight)", 2, 2, cmd_grant},
    };
    return kCommands;
}

} // namespace lwctl
