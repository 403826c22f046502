// Installing the launch service: the account checks, the service, the registry record of
// its account, and the install log.
#include "service/install.h"

#include "os/env/os_env.h"
#include "service/account.h"
#include "service/launch_service.h"
#include "service/scm.h"
#include "service/scramble.h"

#include <cstring>

namespace svc {

namespace {

constexpr unsigned kDemandStart = 0x1;     // flags bit 0: demand start, not started now

// Proves the account and its password: the validate service runs the agent with
// "-validate" under the account, and only a successful start counts. It is deleted at
// once; the agent ends by itself.
bool validate_account(InstallLog &log, SC_HANDLE manager, const AgentIdentity &id,
                      DWORD start_type, const char *account, const char *password) noexcept
{
    PlainPassword plain;
    if (password != nullptr) {
        plain = decrypt_password(password);
        if (!plain) {
            log.error("Cann't decrypt password.");
            return false;
        }
    }
    osl::ServiceHandle validate{scm().create_service(
        manager, id.validate_name, id.validate_display_name, SERVICE_ALL_ACCESS,
        SERVICE_WIN32_OWN_PROCESS, start_type, SERVICE_ERROR_NORMAL, id.validate_command,
        nullptr, nullptr, nullptr, account, plain ? plain.get() : "")};
    const DWORD create_error = ::GetLastError();
    plain.reset();                          // wiped whatever the outcome
    if (!validate) {
        log.error("CreateService() with user account- failed, error is: %s",
                  GetLastErrorText(create_error).text);
        return false;
    }
    if (!scm().start_service(validate.get(), 0, nullptr)) {
        log.error("StartService() - failed(validate service), error is: %s",
                  GetLastErrorText().text);
        scm().delete_service(validate.get());
        return false;
    }
    scm().delete_service(validate.get());
    return true;
}

// Copies src into the caller's buffer for the qualified name when it fits there.
void copy_qualified(char *out, const char *src) noexcept
{
    const std::size_t len = std::strlen(src);
    if (len < kQualifiedNameSize)
        std::memcpy(out, src, len + 1);
}

int install(const char *exe_dir, const char *user_name, const char *password,
            char *user_name_with_domain, int flags) noexcept
{
    InstallLog log;
    if (exe_dir == nullptr || *exe_dir == '\0') {
        log.error("Path of executable does not exist");
        return -1;
    }
    if (user_name_with_domain == nullptr) {
        log.error("The out argument: user_name_with_domain is NULL");
        return -1;
    }

    char account[kPathSize] = "";
    const bool has_account = user_name != nullptr && *user_name != '\0';
    if (has_account) {
        copy_qualified(user_name_with_domain, user_name);
        if (SetUserRight(user_name, nullptr, "SeServiceLogonRight") < 0) {
            log.error("SetUserRight() - failed for user name %s", user_name);
            return -1;
        }
        SetUserRight(user_name, nullptr, "SeInteractiveLogonRight");   // best effort
        // The qualified name always fits: SetUserRight refuses names over 255 characters.
        if (!FindUserDomain(user_name, account, sizeof account)
            || std::strlen(account) >= kQualifiedNameSize) {
            log.error("Failed to find domain for user name %s", user_name);
            return -1;
        }
        copy_qualified(user_name_with_domain, account);
    }

    osl::ServiceHandle manager{scm().open_manager(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE)};
    if (!manager) {
        log.error("OpenSCManager() - failed, error is: %s", GetLastErrorText().text);
        return -1;
    }
    const DWORD start_type = (flags & kDemandStart) ? SERVICE_DEMAND_START : SERVICE_AUTO_START;

    AgentIdentity id;
    if (!derive_identity(exe_dir, true, id)) {
        log.error("Service names cannot be formed: the product name in %s\\..\\dat\\orv_agent.cfg "
                  "or the path is too long", exe_dir);
        return -1;
    }

    if (has_account && !validate_account(log, manager.get(), id, start_type, account, password))
        return -1;

    // The launch service itself always runs as the local system account.
    osl::ServiceHandle service{scm().create_service(
        manager.get(), id.service_name, id.display_name, SERVICE_ALL_ACCESS,
        SERVICE_WIN32_OWN_PROCESS | SERVICE_INTERACTIVE_PROCESS, start_type,
        SERVICE_ERROR_NORMAL, id.service_command, nullptr, nullptr, nullptr, nullptr, nullptr)};
    if (!service) {
        log.error("CreateService() - failed, error is: %s", GetLastErrorText().text);
        return -1;
    }
    if (!WriteServiceAccount(password, id.service_name, account)) {
        log.progress("Fail Write to registry");
        return -1;
    }
    log.progress("Service installed");

    if (!(flags & kDemandStart) && !scm().start_service(service.get(), 0, nullptr)) {
        log.error("StartService() - failed, error is: %s", GetLastErrorText().text);
        scm().delete_service(service.get());
        return -1;
    }
    log.progress("Service started");
    return 0;
}

} // namespace

ErrorText GetLastErrorText(DWORD code) noexcept
{
    ErrorText result{};
    osl::LocalMem buffer;
    // Inserts are ignored: a message with "%1" and no arguments would read arguments that
    // are not there.
    const DWORD len = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
            | FORMAT_MESSAGE_ARGUMENT_ARRAY | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char *>(buffer.put()), 0, nullptr);
    if (len == 0 || !buffer || len + 14 > kErrorTextSize)
        return result;
    // Drop the text's line break; a text without one keeps all its characters.
    char *text = static_cast<char *>(buffer.get());
    std::size_t end = len;
    while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r'))
        --end;
    text[end] = '\0';
    osl::format_to(result.text, "%s (0x%lx)", text, static_cast<unsigned long>(code));
    return result;
}

bool install_log_path(char (&out)[kPathSize]) noexcept
{
    out[0] = '\0';
    char dir[kPathSize];
    DWORD n = ::GetEnvironmentVariableA("TEMP", dir, sizeof dir);
    if (n == 0)
        n = ::GetEnvironmentVariableA("TMP", dir, sizeof dir);
    if (n == 0 || n >= sizeof dir)
        return false;
    if (!osl::format_to(out, "%s\\launchwickservice_install.log", dir)) {
        out[0] = '\0';
        return false;
    }
    return true;
}

InstallLog::InstallLog() noexcept
{
    char path[kPathSize];
    if (!install_log_path(path))
        return;
    file_.reset(std::fopen(path, "w"));
    if (file_)
        std::fputs("\t\tInstallation launch_service log\n\n\n", file_.get());
}

void InstallLog::progress(const char *text) noexcept
{
    if (file_)
        std::fprintf(file_.get(), "LOG MESSAGE: %s\n", text);
}

void InstallLog::error(const char *fmt, ...) noexcept
{
    if (!file_)
        return;
    std::fputs("ERROR: ", file_.get());
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(file_.get(), fmt, ap);
    va_end(ap);
    std::fputc('\n', file_.get());
}

bool WriteServiceAccount(const char *password, const char *service_name,
                         const char *account) noexcept
{
    if (account == nullptr || *account == '\0')
        return true;
    char key[kPathSize];
    if (!osl::format_to(key, "%s\\%s", "SOFTWARE", service_name))
        return false;
    osl::MallocPtr<char> scrambled{EncryptBuffer(account, -1)};
    if (scrambled
        && os_set_registry_value_by_key(HKEY_LOCAL_MACHINE, key, "type1", scrambled.get(),
                                        static_cast<int>(std::strlen(scrambled.get()) + 1),
                                        REG_SZ) != OS_RC_SUCCESS)
        return false;
    if (password != nullptr && *password != '\0'
        && os_set_registry_value_by_key(HKEY_LOCAL_MACHINE, key, "type2", password,
                                        static_cast<int>(std::strlen(password) + 1),
                                        REG_SZ) != OS_RC_SUCCESS)
        return false;
    return true;
}

} // namespace svc

extern "C" int WINAPI InstallLaunchServiceEx(const char *exe_dir, const char *user_name,
                                             const char *password, char *user_name_with_domain,
                                             int /*ignored*/, int flags)
{
    return svc::install(exe_dir, user_name, password, user_name_with_domain, flags);
}

extern "C" int WINAPI InstallLaunchService(const char *exe_dir, const char *user_name,
                                           const char *password, char *user_name_with_domain,
                                           int ignored)
{
    return InstallLaunchServiceEx(exe_dir, user_name, password, user_name_with_domain, ignored, 0);
}
