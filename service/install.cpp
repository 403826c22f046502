// Installing the launch service: the account checks, the service, the registry record of
// its account, and the install log.
#include "service/install.h"

#include "os/core/errors.h"
#include "service/account.h"
#include "service/launch_service.h"
#include "service/scm.h"
#include "service/scramble.h"
#include "service/text.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <optional>
#include <vector>

namespace svc {

namespace {

constexpr unsigned kDemandStart = 0x1;     // flags bit 0: demand start, not started now

std::optional<std::wstring> read_value(const wchar_t *key, const wchar_t *name)
{
    DWORD bytes = 0;
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, key, name, RRF_RT_REG_SZ, nullptr, nullptr, &bytes)
        != ERROR_SUCCESS)
        return std::nullopt;
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, key, name, RRF_RT_REG_SZ, nullptr, &text[0], &bytes)
        != ERROR_SUCCESS)
        return std::nullopt;
    text.resize(std::wcslen(text.c_str()));
    return text;
}

bool set_value(HKEY key, const wchar_t *name, std::wstring_view text) noexcept
{
    return ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.data()),
                            static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)))
        == ERROR_SUCCESS;
}

// A value of the record as it was: absent, or its type and bytes as stored; unknown when it
// could not be read, and then left as the installation made it.
struct SavedValue {
    enum class State { absent, kept, unknown } state = State::absent;
    DWORD type = 0;
    std::vector<BYTE> data;
};

SavedValue save_value(HKEY key, const wchar_t *name)
{
    SavedValue v;
    DWORD size = 0;
    const LONG rc = ::RegQueryValueExW(key, name, nullptr, &v.type, nullptr, &size);
    if (rc == ERROR_FILE_NOT_FOUND)
        return v;
    v.state = SavedValue::State::unknown;
    v.data.resize(size);
    if (rc == ERROR_SUCCESS
        && ::RegQueryValueExW(key, name, nullptr, &v.type, v.data.data(), &size) == ERROR_SUCCESS) {
        v.data.resize(size);
        v.state = SavedValue::State::kept;
    }
    return v;
}

// The record as it was before an installation, put back when the installation fails after
// writing it: a failed installation leaves no record of its own and keeps an older one,
// whatever its values' types.
class RecordBackup {
public:
    explicit RecordBackup(const wchar_t *key) : key_(key)
    {
        osl::RegKey k;
        existed_ = ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, k.put()) == ERROR_SUCCESS;
        if (existed_) {
            type1_ = save_value(k.get(), L"type1");
            type2_ = save_value(k.get(), L"type2");
        }
    }
    RecordBackup(const RecordBackup &) = delete;
    RecordBackup &operator=(const RecordBackup &) = delete;
    ~RecordBackup()
    {
        if (!type2_.data.empty())           // a password
            ::SecureZeroMemory(type2_.data.data(), type2_.data.size());
    }

    void restore() noexcept
    {
        if (!existed_) {
            ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, key_.c_str());
            return;
        }
        osl::RegKey k;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, key_.c_str(), 0, KEY_SET_VALUE, k.put())
            != ERROR_SUCCESS)
            return;
        put_back(k.get(), L"type1", type1_);
        put_back(k.get(), L"type2", type2_);
    }

private:
    static void put_back(HKEY k, const wchar_t *name, const SavedValue &old) noexcept
    {
        switch (old.state) {
        case SavedValue::State::kept:
            ::RegSetValueExW(k, name, 0, old.type, old.data.data(), static_cast<DWORD>(old.data.size()));
            break;
        case SavedValue::State::absent:
            ::RegDeleteValueW(k, name);
            break;
        case SavedValue::State::unknown:
            break;
        }
    }

    std::wstring key_;
    bool existed_ = false;
    SavedValue type1_;
    SavedValue type2_;
};

// The plain password for the service manager: decrypted when it is scrambled text.
bool plain_password(const PasswordArg &password, WidePassword &plain)
{
    if (!password.given)
        return true;                        // no password: the empty one
    if (!password.has_bytes) {
        plain.text = password.text;         // beyond the ANSI code page: never scrambled text
        return true;
    }
    int len = 0;
    PlainPassword bytes = decrypt_password(password.bytes.c_str(), &len);
    if (!bytes)
        return false;
    // Only text that was scrambled can hold the mark: a plain password is taken as typed.
    plain.text = from_stored_bytes(std::string_view(bytes.get(), static_cast<std::size_t>(len)),
                                   password.read_mark && looks_scrambled(password.bytes.c_str()));
    return true;
}

// Proves the account and its password: the validate service runs the agent with
// "-validate" under the account, and only a successful start counts. It is deleted at
// once; the agent ends by itself.
bool validate_account(InstallLog &log, SC_HANDLE manager, const AgentIdentity &id,
                      DWORD start_type, const wchar_t *account, const PasswordArg &password)
{
    DWORD create_error = 0;
    osl::ServiceHandle validate;
    {
        WidePassword plain;
        if (!plain_password(password, plain)) {
            log.error(L"Cann't decrypt password.");
            return false;
        }
        validate.reset(scm().create_service(
            manager, id.validate_name, id.validate_display_name, SERVICE_ALL_ACCESS,
            SERVICE_WIN32_OWN_PROCESS, start_type, SERVICE_ERROR_NORMAL, id.validate_command,
            nullptr, nullptr, nullptr, account, plain.text.c_str()));
        create_error = ::GetLastError();
    }                                       // the plain password is wiped whatever the outcome
    if (!validate) {
        log.error(L"CreateService() with user account- failed, error is: ",
                  GetLastErrorText(create_error).text);
        return false;
    }
    if (!scm().start_service(validate.get(), 0, nullptr)) {
        log.error(L"StartService() - failed(validate service), error is: ", GetLastErrorText().text);
        scm().delete_service(validate.get());
        return false;
    }
    scm().delete_service(validate.get());
    return true;
}

// Copies src into the caller's buffer for the qualified name when it fits there.
void copy_qualified(wchar_t *out, bool *written, std::wstring_view src) noexcept
{
    if (src.size() < kQualifiedNameSize) {
        std::wmemcpy(out, src.data(), src.size());
        out[src.size()] = L'\0';
        *written = true;
    }
}

// The texts a log line may quote: when they are all representable in the ANSI code page
// the log is too, so that both routes write the same bytes.
bool ansi_log(Route route, const wchar_t *exe_dir, const wchar_t *user_name)
{
    if (route == Route::ansi)
        return true;
    std::string ignored;
    return (exe_dir == nullptr || to_ansi_exact(exe_dir, ignored))
        && (user_name == nullptr || to_ansi_exact(user_name, ignored));
}

int install_logged(InstallLog &log, const wchar_t *exe_dir, const wchar_t *user_name,
                   const PasswordArg &password, wchar_t *qualified, bool *qualified_written,
                   int flags)
{
    if (exe_dir == nullptr || *exe_dir == L'\0') {
        log.error(L"Path of executable does not exist");
        return -1;
    }
    if (qualified == nullptr) {
        log.error(L"The out argument: user_name_with_domain is NULL");
        return -1;
    }
    // Only the wide route can carry these; they are refused before anything changes.
    for (const auto &[name, text] : {std::pair{L"exe_dir", exe_dir}, std::pair{L"user_name", user_name},
                                     std::pair{L"password", password.text.c_str()}}) {
        if (text != nullptr && has_unpaired_surrogate(text)) {
            log.error(L"The argument: ", name, L" holds an unpaired surrogate (not UTF-16)");
            return -1;
        }
    }

    // Names are formed first, so that a configuration they cannot come from changes nothing.
    AgentIdentity id;
    if (!derive_identity(exe_dir, true, id)) {
        log.error(L"Service names cannot be formed: the product name in ", exe_dir,
                  L"\\..\\dat\\orv_agent.cfg or the path is too long");
        return -1;
    }

    wchar_t account[kQualifiedNameSize] = L"";
    const bool has_account = user_name != nullptr && *user_name != L'\0';
    if (has_account) {
        copy_qualified(qualified, qualified_written, user_name);
        if (set_user_right(user_name, nullptr, L"SeServiceLogonRight") < 0) {
            log.error(L"SetUserRight() - failed for user name ", user_name);
            return -1;
        }
        set_user_right(user_name, nullptr, L"SeInteractiveLogonRight");   // best effort
        if (!FindUserDomain(user_name, account, kQualifiedNameSize)) {
            log.error(L"Failed to find domain for user name ", user_name);
            return -1;
        }
        copy_qualified(qualified, qualified_written, account);
    }

    osl::ServiceHandle manager{scm().open_manager(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE)};
    if (!manager) {
        log.error(L"OpenSCManager() - failed, error is: ", GetLastErrorText().text);
        return -1;
    }
    const DWORD start_type = (flags & kDemandStart) ? SERVICE_DEMAND_START : SERVICE_AUTO_START;

    if (has_account && !validate_account(log, manager.get(), id, start_type, account, password))
        return -1;

    // A failure after the service exists takes back the service and the record this call
    // made.
    RecordBackup record{id.registry_key};
    // The launch service itself always runs as the local system account.
    osl::ServiceHandle service{scm().create_service(
        manager.get(), id.service_name, id.display_name, SERVICE_ALL_ACCESS,
        SERVICE_WIN32_OWN_PROCESS | SERVICE_INTERACTIVE_PROCESS, start_type,
        SERVICE_ERROR_NORMAL, id.service_command, nullptr, nullptr, nullptr, nullptr, nullptr)};
    if (!service) {
        log.error(L"CreateService() - failed, error is: ", GetLastErrorText().text);
        return -1;
    }
    if (!WriteServiceAccount(password.given ? password.text.c_str() : nullptr, id.service_name,
                             account)) {
        log.progress(L"Fail Write to registry");
        record.restore();
        scm().delete_service(service.get());
        return -1;
    }
    log.progress(L"Service installed");

    if (!(flags & kDemandStart) && !scm().start_service(service.get(), 0, nullptr)) {
        log.error(L"StartService() - failed, error is: ", GetLastErrorText().text);
        scm().delete_service(service.get());
        record.restore();
        return -1;
    }
    log.progress(L"Service started");
    return 0;
}

} // namespace

PasswordArg::~PasswordArg()
{
    wipe(bytes);
    wipe(text);
}

int install(Route route, const wchar_t *exe_dir, const wchar_t *user_name,
            const PasswordArg &password, wchar_t *qualified, bool *qualified_written,
            int flags) noexcept
{
    *qualified_written = false;
    return osl::or_on_no_memory(-1, [&] {
        InstallLog log{!ansi_log(route, exe_dir, user_name)};
        return install_logged(log, exe_dir, user_name, password, qualified, qualified_written,
                              flags);
    });
}

ErrorText GetLastErrorText(DWORD code) noexcept
{
    ErrorText result{};
    osl::LocalMem buffer;
    // Inserts are ignored: a message with "%1" and no arguments would read arguments that
    // are not there.
    const DWORD len = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
            | FORMAT_MESSAGE_ARGUMENT_ARRAY | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t *>(buffer.put()), 0, nullptr);
    if (len == 0 || !buffer)
        return result;
    wchar_t *text = static_cast<wchar_t *>(buffer.get());
    // The bound is the ANSI text's, as the log of the ANSI route has always had it.
    const int ansi_len = ::WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(len), nullptr, 0,
                                               nullptr, nullptr);
    if (ansi_len + 14 > static_cast<int>(kErrorTextSize))
        return result;
    // Drop the text's line break; a text without one keeps all its characters.
    std::size_t end = len;
    while (end > 0 && (text[end - 1] == L'\n' || text[end - 1] == L'\r'))
        --end;
    text[end] = L'\0';
    std::swprintf(result.text, kErrorTextSize, L"%ls (0x%lx)", text, static_cast<unsigned long>(code));
    return result;
}

std::wstring install_log_path()
{
    for (const wchar_t *var : {L"TEMP", L"TMP"}) {
        wchar_t dir[kPathSize];
        const DWORD n = ::GetEnvironmentVariableW(var, dir, kPathSize);
        if (n == 0)
            continue;                       // not set: the next one
        if (n >= kPathSize)
            return {};
        std::wstring path = std::wstring(dir) + L"\\launchwickservice_install.log";
        return path.size() < kPathSize ? path : std::wstring();
    }
    return {};
}

InstallLog::InstallLog(bool utf8) noexcept : utf8_(utf8)
{
    osl::or_on_no_memory(0, [&] {
        const std::wstring path = install_log_path();
        if (!path.empty())
            file_.reset(::_wfopen(path.c_str(), L"w"));
        return 0;
    });
    if (!file_)
        return;
    if (utf8_)
        std::fputs("\xEF\xBB\xBF", file_.get());
    std::fputs("\t\tInstallation launch_service log\n\n\n", file_.get());
}

void InstallLog::write(std::wstring_view line) noexcept
{
    if (!file_)
        return;
    osl::or_on_no_memory(0, [&] {
        std::string bytes;
        if (!utf8_ || !to_utf8(line, bytes))
            bytes = to_ansi_lossy(line);
        std::fputs(bytes.c_str(), file_.get());
        std::fputc('\n', file_.get());
        return 0;
    });
}

void InstallLog::progress(std::wstring_view text) noexcept
{
    osl::or_on_no_memory(0, [&] {
        write(std::wstring(L"LOG MESSAGE: ").append(text));
        return 0;
    });
}

void InstallLog::error(std::wstring_view a, std::wstring_view b, std::wstring_view c) noexcept
{
    osl::or_on_no_memory(0, [&] {
        write(std::wstring(L"ERROR: ").append(a).append(b).append(c));
        return 0;
    });
}

bool WriteServiceAccount(const wchar_t *password, const wchar_t *service_name,
                         const wchar_t *account) noexcept
{
    if (account == nullptr || *account == L'\0')
        return true;
    return osl::or_on_no_memory(false, [&] {
        const std::wstring key = std::wstring(L"SOFTWARE\\") + service_name;
        std::string bytes;
        if (!to_stored_bytes(account, bytes))
            return false;
        osl::MallocPtr<char> scrambled{EncryptBuffer(bytes.data(), static_cast<int>(bytes.size()))};
        osl::RegKey k;
        if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, k.put(), nullptr)
            != ERROR_SUCCESS)
            return false;
        if (scrambled && !set_value(k.get(), L"type1", from_ansi(scrambled.get())))
            return false;
        if (password != nullptr && *password != L'\0' && !set_value(k.get(), L"type2", password))
            return false;
        return true;
    });
}

std::wstring ReadServiceAccount(const wchar_t *service_name)
{
    const std::wstring key = std::wstring(L"SOFTWARE\\") + service_name;
    const std::optional<std::wstring> type1 = read_value(key.c_str(), L"type1");
    std::string text;
    if (!type1 || !to_ansi_exact(*type1, text))
        return {};
    int len = 0;
    PlainPassword bytes = decrypt_password(text.c_str(), &len);
    if (!bytes)
        return {};
    // No account name holds '*': the marked form is never an ANSI name.
    return from_stored_bytes(std::string_view(bytes.get(), static_cast<std::size_t>(len)), true);
}

} // namespace svc

namespace {

// The ANSI route: the strings in the ANSI code page, the qualified name given back in it.
int install_ansi(const char *exe_dir, const char *user_name, const char *password,
                 char *user_name_with_domain, int flags)
{
    const std::wstring dir = svc::from_ansi(exe_dir);
    const std::wstring user = svc::from_ansi(user_name);
    svc::PasswordArg pw;
    if (password != nullptr) {
        pw.given = true;
        pw.has_bytes = true;
        pw.bytes = password;
        pw.text = svc::from_ansi(password);
    }
    wchar_t qualified[svc::kQualifiedNameSize];
    bool written = false;
    const int rc = svc::install(svc::Route::ansi, exe_dir != nullptr ? dir.c_str() : nullptr,
                                user_name != nullptr ? user.c_str() : nullptr, pw,
                                user_name_with_domain != nullptr ? qualified : nullptr, &written,
                                flags);
    if (written) {
        const std::string name = svc::to_ansi_lossy(qualified);
        if (name.size() < svc::kQualifiedNameSize)
            std::memcpy(user_name_with_domain, name.c_str(), name.size() + 1);
    }
    return rc;
}

} // namespace

extern "C" int WINAPI InstallLaunchServiceExW(const wchar_t *exe_dir, const wchar_t *user_name,
                                              const wchar_t *password,
                                              wchar_t *user_name_with_domain, int /*ignored*/,
                                              int flags)
{
    return osl::or_on_no_memory(-1, [&] {
        svc::PasswordArg pw;
        if (password != nullptr) {
            pw.given = true;
            pw.text = password;
            pw.read_mark = true;
            // Scrambled text is always representable; a plain password beyond the code
            // page is used as it stands.
            pw.has_bytes = svc::to_ansi_exact(password, pw.bytes);
        }
        bool written = false;
        return svc::install(svc::Route::wide, exe_dir, user_name, pw, user_name_with_domain,
                            &written, flags);
    });
}

extern "C" int WINAPI InstallLaunchServiceEx(const char *exe_dir, const char *user_name,
                                             const char *password, char *user_name_with_domain,
                                             int /*ignored*/, int flags)
{
    return osl::or_on_no_memory(-1, [&] {
        return install_ansi(exe_dir, user_name, password, user_name_with_domain, flags);
    });
}

extern "C" int WINAPI InstallLaunchService(const char *exe_dir, const char *user_name,
                                           const char *password, char *user_name_with_domain,
                                           int ignored)
{
    return InstallLaunchServiceEx(exe_dir, user_name, password, user_name_with_domain, ignored, 0);
}
