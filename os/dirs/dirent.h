// Directory enumeration: how a found name reaches the handle's name buffer.
#pragma once

#include <cstddef>

namespace osl::dirs {

// Copies found into name (size bytes) when it fits whole with its terminator; false, with
// name untouched, when it does not. A name cut short would name another file, which a
// caller might then open or remove, so the reader passes such entries over.
bool take_entry_name(const char *found, char *name, std::size_t size) noexcept;

} // namespace osl::dirs
