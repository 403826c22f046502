// Installation internals: the install log, the Windows error text of its lines, and the
// registry record of the service account.
#pragma once

#include "os/core/handle.h"
#include "service/identity.h"

namespace svc {

constexpr std::size_t kErrorTextSize = 256;
constexpr std::size_t kQualifiedNameSize = 512;   // "DOMAIN\user": 255 + 1 + 255 and the NUL

struct ErrorText {
    char text[kErrorTextSize];
};

// "<system text> (0x<code>)" for a Windows error code, or "" when the system has no text
// for it or the text would not fit.
ErrorText GetLastErrorText(DWORD code = ::GetLastError()) noexcept;

// The log's path, "%TEMP%\launchwickservice_install.log" (TMP when TEMP is not set); false
// when neither is set or the path does not fit.
bool install_log_path(char (&out)[kPathSize]) noexcept;

// The install log: rewritten by every installation; without a temporary directory, or when
// the file cannot be opened, lines are dropped. Never given a password.
class InstallLog {
public:
    InstallLog() noexcept;
    void progress(const char *text) noexcept;
    __attribute__((format(printf, 2, 3))) void error(const char *fmt, ...) noexcept;

private:
    osl::UniqueFile file_;
};

// Records the account (scrambled) as "type1" and the password argument as given as "type2"
// under HKLM\SOFTWARE\<service_name>; nothing without an account, no "type2" without a
// password. False when a value could not be written.
bool WriteServiceAccount(const char *password, const char *service_name,
                         const char *account) noexcept;

} // namespace svc
