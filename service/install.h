// Installation internals: the install log, the Windows error text of its lines, and the
// registry record of the service account.
#pragma once

#include "os/core/handle.h"
#include "service/identity.h"

#include <string>
#include <string_view>

namespace svc {

constexpr std::size_t kErrorTextSize = 256;
constexpr std::size_t kQualifiedNameSize = 512;   // "DOMAIN\user": 255 + 1 + 255 and the NUL

struct ErrorText {
    wchar_t text[kErrorTextSize];
};

// "<system text> (0x<code>)" for a Windows error code, or "" when the system has no text
// for it or the text would not fit 256 bytes in the ANSI code page.
ErrorText GetLastErrorText(DWORD code = ::GetLastError()) noexcept;

// The log's path, "%TEMP%\launchwickservice_install.log" (TMP when TEMP is not set); empty
// when neither is set or the path does not fit.
std::wstring install_log_path();

// The install log: rewritten by every installation; without a temporary directory, or when
// the file cannot be opened, lines are dropped. Lines are in the ANSI code page, or, for an
// installation whose texts are not all representable there, UTF-8 after a byte order mark.
// Never given a password.
class InstallLog {
public:
    explicit InstallLog(bool utf8) noexcept;
    void progress(std::wstring_view text) noexcept;
    // "ERROR: " and the parts of the line.
    void error(std::wstring_view a, std::wstring_view b = {}, std::wstring_view c = {}) noexcept;

private:
    void write(std::wstring_view line) noexcept;

    osl::UniqueFile file_;
    bool utf8_;
};

// Records the account (scrambled) as "type1" and the password argument as given as "type2"
// under HKLM\SOFTWARE\<service_name>; nothing without an account, no "type2" without a
// password. The account is scrambled as its ANSI bytes when it is representable in the
// ANSI code page, else in the marked UTF-8 form. False when a value could not be written.
bool WriteServiceAccount(const wchar_t *password, const wchar_t *service_name,
                         const wchar_t *account) noexcept;

// The account a record names ("type1" read back in either form), or "" when there is none.
std::wstring ReadServiceAccount(const wchar_t *service_name);

// The password argument of an installation as its caller passed it.
struct PasswordArg {
    bool given = false;         // not null
    bool has_bytes = false;     // bytes hold it: ANSI text, or wide text representable as such
    std::string bytes;
    std::wstring text;          // as passed, for the record
    bool read_mark = false;     // the wide route: a marked UTF-8 plain text is read as such
    ~PasswordArg();
};

enum class Route { ansi, wide };

// One installation, whichever route it came by. qualified receives the qualified account
// name (kQualifiedNameSize characters); *qualified_written says whether it was written.
int install(Route route, const wchar_t *exe_dir, const wchar_t *user_name,
            const PasswordArg &password, wchar_t *qualified, bool *qualified_written,
            int flags) noexcept;

} // namespace svc
