// The agent's identity: every name of the launch service derived from the agent's
// configuration file.
#include "service/identity.h"

#include "os/dirs/os_dirs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace svc {

namespace {

constexpr const char *kSection = "Attributes";

// Event names cannot hold spaces the way the agent spells them; walk by characters so
// only a space of its own is replaced.
void spaces_to_underscores(char *s) noexcept
{
    for (char *p = s; *p != '\0'; p = ::CharNextA(p))
        if (*p == ' ')
            *p = '_';
}

bool derive_names(AgentIdentity &id) noexcept
{
    const char *product = id.product;
    if (id.no_postfix) {
        if (!osl::format_to(id.service_name, "%s", product)
            || !osl::format_to(id.display_name, "%s", product)
            || !osl::format_to(id.stop_event, "%s", product))
            return false;
    } else if (!osl::format_to(id.service_name, "%s%s", product, "Agent")
               || !osl::format_to(id.display_name, "%s%s", product, " Agent Service")
               || !osl::format_to(id.stop_event, "%s%s", product, "_agent_stop_event")) {
        return false;
    }
    spaces_to_underscores(id.stop_event);
    return osl::format_to(id.validate_name, "Validate%s", id.service_name)
        && osl::format_to(id.validate_display_name, "Validate%s", id.display_name)
        && osl::format_to(id.global_stop_event, "Global\\%s", id.stop_event)
        && osl::format_to(id.registry_key, "%s\\%s", "SOFTWARE", id.service_name);
}

} // namespace

void ReadAgentSetting(const char *file, char *out, const char *def, const char *key,
                      std::size_t size) noexcept
{
    out[0] = '\0';
    if (os_is_file_exist(file))
        ::GetPrivateProfileStringA(kSection, key, def, out, static_cast<DWORD>(size), file);
    // A key present with an empty value means the default too.
    if (out[0] == '\0')
        std::snprintf(out, size, "%s", def);
}

namespace {

bool derive_all(const char *exe_dir, bool with_commands, AgentIdentity &id) noexcept
{
    if (exe_dir == nullptr || !osl::format_to(id.exe_dir, "%s", exe_dir)
        || !osl::format_to(id.config_file, "%s\\..\\dat\\orv_agent.cfg", exe_dir))
        return false;

    if (with_commands) {
        ReadAgentSetting(id.config_file, id.executable, kDefaultExecutable, "ExecutableName",
                         sizeof id.executable);
        if (!osl::format_to(id.service_command, "\"%s\\%s\" -service", id.exe_dir, id.executable)
            || !osl::format_to(id.validate_command, "\"%s\\%s\" -validate", id.exe_dir, id.executable))
            return false;
    }
    ReadAgentSetting(id.config_file, id.product, kDefaultProduct, "ProductName", sizeof id.product);
    // Only the first character counts: "10" sets the flag, "-1" does not.
    char flag[2];
    ReadAgentSetting(id.config_file, flag, "0", "NoPostfix", sizeof flag);
    id.no_postfix = std::atoi(flag) != 0;
    return derive_names(id);
}

} // namespace

bool derive_identity(const char *exe_dir, bool with_commands, AgentIdentity &id) noexcept
{
    std::memset(&id, 0, sizeof id);
    if (derive_all(exe_dir, with_commands, id))
        return true;
    std::memset(&id, 0, sizeof id);
    return false;
}

} // namespace svc
