// The commands of lwctl: each group of commands lives in a file of its own and lists itself
// in the table of commands.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lwctl {

constexpr int kExitOk = 0;       // the operation succeeded
constexpr int kExitFailed = 1;   // the library reported failure
constexpr int kExitUsage = 2;    // wrong command line

struct Command {
    const char *name;
    const char *synopsis;        // name and arguments, for usage text
    const char *summary;
    int min_args;
    int max_args;
    int (*run)(int argc, char **argv);
    // The options the command takes ("--demand"), space-separated; any other argument
    // that looks like an option is refused before the command runs.
    const char *options = nullptr;
};

const std::vector<Command> &commands();

// The layer's text for a status code in the wanted language, without a trailing line break.
std::string status_text(int32_t rc);

// Account and password commands.
int cmd_encrypt(int argc, char **argv);
int cmd_whoami(int argc, char **argv);
int cmd_grant(int argc, char **argv);

// Launch service commands.
int cmd_install(int argc, char **argv);
int cmd_status(int argc, char **argv);
int cmd_remove(int argc, char **argv);

// Message commands.
int cmd_errtext(int argc, char **argv);

// Command-line and disk commands.
int cmd_argv(int argc, char **argv);
int cmd_df(int argc, char **argv);

// Directory commands.
int cmd_pack(int argc, char **argv);
int cmd_unpack(int argc, char **argv);
int cmd_tmpdir(int argc, char **argv);

} // namespace lwctl
