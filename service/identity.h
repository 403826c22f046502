// The agent's identity: every Windows name the launch service functions use, derived from
// the agent configuration file "<exe dir>\..\dat\orv_agent.cfg" (section "Attributes").
// Nothing is cached: each call reads the file as it is at that moment.
#pragma once

#include "os/core/format.h"
#include "os/core/win32.h"

#include <cstddef>
#include <string>

namespace svc {

// Sizes in characters, terminator included. Names are held wide: the ANSI entry points
// convert their directory with the ANSI code page and derive the same names.
constexpr std::size_t kNameSize = 256;      // service and display names
constexpr std::size_t kPathSize = 1024;     // directories, command lines, file and key paths

constexpr const wchar_t *kDefaultExecutable = L"oagentservice.exe";
constexpr const wchar_t *kDefaultProduct = L"Varnholt";

struct AgentIdentity {
    wchar_t exe_dir[kPathSize];                // the directory holding the agent executable
    wchar_t config_file[kPathSize];            // the agent configuration file
    wchar_t executable[kPathSize];             // "ExecutableName": the agent's file name
    wchar_t product[kPathSize];                // "ProductName": the base of every name
    bool no_postfix;                           // "NoPostfix": the product name unchanged
    wchar_t service_name[kNameSize];           // "<product>Agent"
    wchar_t display_name[kNameSize];           // "<product> Agent Service"
    wchar_t validate_name[kNameSize];          // "Validate<service name>"
    wchar_t validate_display_name[kNameSize];  // "Validate<display name>"
    wchar_t service_command[kPathSize];        // "\"<exe dir>\<executable>\" -service"
    wchar_t validate_command[kPathSize];       // "\"<exe dir>\<executable>\" -validate"
    wchar_t stop_event[kPathSize];             // "<product>_agent_stop_event", spaces as '_'
    wchar_t global_stop_event[kPathSize];      // "Global\<stop event>"
    wchar_t registry_key[kPathSize];           // "SOFTWARE\<service name>" under HKLM
};

// Reads one key of section "Attributes" into out (size characters); a missing file, key or
// an empty value gives def. The file's existence is tested for each key.
void ReadAgentSetting(const wchar_t *file, wchar_t *out, const wchar_t *def, const wchar_t *key,
                      std::size_t size) noexcept;

// Reads the configuration beside exe_dir and derives every name; the executable name and
// the command lines only when with_commands is set. False, with nothing derived, when a
// name does not fit its buffer (a product name longer than 233 characters, 247 with
// "NoPostfix", or a directory too long for the paths), the product name holds a slash or
// backslash (no service name can), or a text holds an unpaired surrogate.
bool derive_identity(const wchar_t *exe_dir, bool with_commands, AgentIdentity &id) noexcept;

// The directory of the calling process's executable file, where an agent, or a tool run
// from the installation's bin, finds its configuration; false when it cannot be had.
bool my_program_dir(std::wstring &out);

} // namespace svc
