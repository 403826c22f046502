// The commands of lwctl: each group of commands lives in a file of its own and lists itself
// in the table of commands.cpp. Arguments arrive as UTF-16; every text leaves through
// output.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lwctl {

constexpr int kExitOk = 0;       // the operation succeeded
constexpr int kExitFailed = 1;   // the library reported failure
constexpr int kExitUsage = 2;    // wrong command line

// A command line taken apart: the options a command takes and its other arguments. The
// pointers are into the program's argument vector (a password is never copied).
struct Invocation {
    std::vector<const wchar_t *> args;   // the arguments that are not options, in order
    std::vector<std::pair<std::wstring_view, const wchar_t *>> options;  // name, value or null

    bool flag(std::wstring_view name) const;
    // The value of the option's last occurrence; null when it was not given.
    const wchar_t *value(std::wstring_view name) const;
};

struct Command {
    const wchar_t *name;
    const wchar_t *synopsis;        // name and arguments, for usage text
    const wchar_t *summary;
    int min_args;                   // counted without options and their values
    int max_args;
    int (*run)(const Invocation &);
    // The options the command takes, space-separated: flags ("--demand") and options
    // followed by a value ("--timeout"). Any other argument that looks like an option is
    // refused before the command runs.
    const wchar_t *flags = nullptr;
    const wchar_t *valued = nullptr;
};

const std::vector<Command> &commands();

// The layer's text for a status code in the wanted language, without a trailing line break.
std::wstring status_text(int32_t rc);

// arg in the ANSI code page, for the os_ layer, which takes nothing else. False, with the
// reason written to standard error, when a character of arg has no exact ANSI form.
bool ansi_argument(const wchar_t *arg, std::string &out);

// Account and password commands.
int cmd_encrypt(const Invocation &inv);
int cmd_whoami(const Invocation &inv);
int cmd_grant(const Invocation &inv);

// Launch service commands.
int cmd_install(const Invocation &inv);
int cmd_status(const Invocation &inv);
int cmd_start(const Invocation &inv);
int cmd_stop(const Invocation &inv);
int cmd_remove(const Invocation &inv);

// Message commands.
int cmd_errtext(const Invocation &inv);

// Command-line and disk commands.
int cmd_argv(const Invocation &inv);
int cmd_df(const Invocation &inv);

// Directory commands.
int cmd_pack(const Invocation &inv);
int cmd_unpack(const Invocation &inv);
int cmd_tmpdir(const Invocation &inv);

} // namespace lwctl
