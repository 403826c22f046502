// Operating-system language: the mapping behind os_get_os_lang, exposed for tests.
#pragma once

#include <cstdint>

namespace osl::env {

// The layer's language id for a Windows language identifier (English when unlisted).
int lang_from_langid(uint16_t langid) noexcept;

} // namespace osl::env
