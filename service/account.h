// Account lookups shared by the installer.
#pragma once

#include "os/core/win32.h"

#include <cstddef>

namespace svc {

// The SID of a local or domain account (process heap; free with HeapFree), or null.
PSID GetAccountSid(const wchar_t *name) noexcept;

// Writes "DOMAIN\user" for a bare user name into out (out_size characters); a name that
// holds a backslash is taken as qualified and copied. 1 on success, 0 with out empty on
// failure (unknown account, or a result that does not fit).
int FindUserDomain(const wchar_t *user_name, wchar_t *out, std::size_t out_size) noexcept;

// SetUserRight for wide names: 0 when the right was granted, -1 otherwise.
int set_user_right(const wchar_t *user_name, const wchar_t *system_name,
                   const wchar_t *right_name) noexcept;

} // namespace svc
