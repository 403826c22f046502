// Directory creation: the decision behind a directory that stays unwritable.
#pragma once

#include <cstdint>

namespace osl::dirs {

// The status of a path that is not a writable directory after creation, from the free
// space of its disk (os_get_free_disk_space): a refusal while there is space or the space
// is unknown (-1), a full disk otherwise.
int32_t not_writable_status(int32_t free_space) noexcept;

} // namespace osl::dirs
