// The agent's identity: every name of the launch service derived from the agent's
// configuration file.
#include "service/identity.h"

#include "service/text.h"

#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace svc {

namespace {

constexpr const wchar_t *kSection = L"Attributes";

// Joins parts into out; false, with out empty, when they do not fit.
template <std::size_t N>
bool join(wchar_t (&out)[N], std::initializer_list<std::wstring_view> parts) noexcept
{
    std::size_t len = 0;
    for (std::wstring_view part : parts) {
        if (part.size() >= N - len) {
            out[0] = L'\0';
            return false;
        }
        std::wmemcpy(out + len, part.data(), part.size());
        len += part.size();
    }
    out[len] = L'\0';
    return true;
}

// Event names cannot hold spaces the way the agent spells them.
void spaces_to_underscores(wchar_t *s) noexcept
{
    for (wchar_t *p = s; *p != L'\0'; ++p)
        if (*p == L' ')
            *p = L'_';
}

bool derive_names(AgentIdentity &id) noexcept
{
    const std::wstring_view product = id.product;
    // The service manager refuses these in a service name, so no service can have such a
    // product; and in the record's key a backslash would name another product's key.
    if (has_unpaired_surrogate(product) || product.find_first_of(L"\\/") != std::wstring_view::npos)
        return false;
    if (id.no_postfix) {
        if (!join(id.service_name, {product}) || !join(id.display_name, {product})
            || !join(id.stop_event, {product}))
            return false;
    } else if (!join(id.service_name, {product, L"Agent"})
               || !join(id.display_name, {product, L" Agent Service"})
               || !join(id.stop_event, {product, L"_agent_stop_event"})) {
        return false;
    }
    spaces_to_underscores(id.stop_event);
    return join(id.validate_name, {L"Validate", id.service_name})
        && join(id.validate_display_name, {L"Validate", id.display_name})
        && join(id.global_stop_event, {L"Global\\", id.stop_event})
        && join(id.registry_key, {L"SOFTWARE\\", id.service_name});
}

bool is_file(const wchar_t *path) noexcept
{
    const DWORD attributes = ::GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool derive_all(const wchar_t *exe_dir, bool with_commands, AgentIdentity &id) noexcept
{
    if (exe_dir == nullptr || has_unpaired_surrogate(exe_dir) || !join(id.exe_dir, {exe_dir})
        || !join(id.config_file, {exe_dir, L"\\..\\dat\\orv_agent.cfg"}))
        return false;

    if (with_commands) {
        ReadAgentSetting(id.config_file, id.executable, kDefaultExecutable, L"ExecutableName",
                         kPathSize);
        if (has_unpaired_surrogate(id.executable)
            || !join(id.service_command, {L"\"", id.exe_dir, L"\\", id.executable, L"\" -service"})
            || !join(id.validate_command, {L"\"", id.exe_dir, L"\\", id.executable, L"\" -validate"}))
            return false;
    }
    ReadAgentSetting(id.config_file, id.product, kDefaultProduct, L"ProductName", kPathSize);
    // Only the first character counts: "10" sets the flag, "-1" does not.
    wchar_t flag[2];
    ReadAgentSetting(id.config_file, flag, L"0", L"NoPostfix", 2);
    id.no_postfix = flag[0] >= L'1' && flag[0] <= L'9';
    return derive_names(id);
}

} // namespace

void ReadAgentSetting(const wchar_t *file, wchar_t *out, const wchar_t *def, const wchar_t *key,
                      std::size_t size) noexcept
{
    out[0] = L'\0';
    if (is_file(file))
        ::GetPrivateProfileStringW(kSection, key, def, out, static_cast<DWORD>(size), file);
    // A key present with an empty value means the default too.
    if (out[0] == L'\0') {
        std::wcsncpy(out, def, size - 1);
        out[size - 1] = L'\0';
    }
}

bool my_program_dir(std::wstring &out)
{
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0)
            return false;
        if (n < path.size())
            break;
        path.resize(path.size() * 2);
    }
    out = path.data();
    const std::size_t slash = out.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return false;
    out.resize(slash);
    return true;
}

bool derive_identity(const wchar_t *exe_dir, bool with_commands, AgentIdentity &id) noexcept
{
    std::memset(&id, 0, sizeof id);
    if (derive_all(exe_dir, with_commands, id))
        return true;
    std::memset(&id, 0, sizeof id);
    return false;
}

} // namespace svc
