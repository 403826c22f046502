// Message boxes: the redirection that os_setnopopups sets once it has checked the file.
#pragma once

namespace osl::env {

// Sends every later os_messagebox of the process to the file path (shorter than
// OS_PATH_SIZE, checked by the caller) instead of a box.
void redirect_messages(const char *path) noexcept;

} // namespace osl::env
