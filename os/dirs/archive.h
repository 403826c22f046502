// The directory archive's entry names: what the reader accepts.
#pragma once

namespace osl::dirs {

// Whether an entry name (separators already converted to '\') stays inside the target:
// not absolute (no leading '\' or '/', no drive, no UNC, no colon at all), no empty, "."
// or ".." component (nor one Windows trims to them, such as "..."), no device name.
// Judged on the name as the file calls will convert it. Throws std::bad_alloc.
bool is_safe_entry_name(const char *name);

} // namespace osl::dirs
