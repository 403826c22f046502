// The agent's identity: every Windows name the launch service functions use, derived from
// the agent configuration file "<exe dir>\..\dat\orv_agent.cfg" (section "Attributes").
// Nothing is cached: each call reads the file as it is at that moment.
#pragma once

#include "os/core/format.h"
#include "os/core/win32.h"

#include <cstddef>

namespace svc {

constexpr std::size_t kNameSize = 256;      // service and display names, NUL included
constexpr std::size_t kPathSize = 1024;     // directories, command lines, file and key paths

constexpr const char *kDefaultExecutable = "oagentservice.exe";
constexpr const char *kDefaultProduct = "Varnholt";

struct AgentIdentity {
    char exe_dir[kPathSize];                // the directory holding the agent executable
    char config_file[kPathSize];            // the agent configuration file
    char executable[kPathSize];             // "ExecutableName": the agent's file name
    char product[kPathSize];                // "ProductName": the base of every name
    bool no_postfix;                        // "NoPostfix": the product name unchanged
    char service_name[kNameSize];           // "<product>Agent"
    char display_name[kNameSize];           // "<product> Agent Service"
    char validate_name[kNameSize];          // "Validate<service name>"
    char validate_display_name[kNameSize];  // "Validate<display name>"
    char service_command[kPathSize];        // "\"<exe dir>\<executable>\" -service"
    char validate_command[kPathSize];       // "\"<exe dir>\<executable>\" -validate"
    char stop_event[kPathSize];             // "<product>_agent_stop_event", spaces as '_'
    char global_stop_event[kPathSize];      // "Global\<stop event>"
    char registry_key[kPathSize];           // "SOFTWARE\<service name>" under HKLM
};

// Reads one key of section "Attributes" into out (size bytes); a missing file, key or an
// empty value gives def. The file's existence is tested for each key.
void ReadAgentSetting(const char *file, char *out, const char *def, const char *key,
                      std::size_t size) noexcept;

// Reads the configuration beside exe_dir and derives every name; the executable name and
// the command lines only when with_commands is set. False, with nothing derived, when a
// name does not fit its buffer: a product name longer than 233 characters (247 with
// "NoPostfix") or a directory too long for the paths.
bool derive_identity(const char *exe_dir, bool with_commands, AgentIdentity &id) noexcept;

} // namespace svc
