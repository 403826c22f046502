// Directory enumeration: how a found name reaches the handle's name buffer.
#pragma once

#include <cstddef>
#include <cstdint>

struct os_dir;

namespace osl::dirs {

// Copies found into name (size bytes) when it fits whole with its terminator; false, with
// name untouched, when it does not. A name cut short would name another file, which a
// caller might then open or remove, so the reader passes such entries over.
bool take_entry_name(const char *found, char *name, std::size_t size) noexcept;

// Why the reads of d ended short of a complete listing: the Windows error of a search that
// failed (not "no more files"), ERROR_FILENAME_EXCED_RANGE when the pattern did not fit or
// an entry was passed over for its long name; 0 when every entry was read.
uint32_t listing_failure(const os_dir *d) noexcept;

} // namespace osl::dirs
