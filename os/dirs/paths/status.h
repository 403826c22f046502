// File and directory status: the path the runtime's status query is asked about.
#pragma once

#include <string>

struct _stat64;

namespace osl::dirs {

// The runtime's 64-bit status query of path as it stands, asked in wide characters like
// every status query of the layer (Wine's narrow one misreads a trail byte 0x5C at the end).
int stat64_of(const char *path, struct _stat64 *st) noexcept;

// path as _stat32 accepts it: one trailing separator dropped (except on a drive root), and
// one added to a bare drive ("C:") or a share root ("\\server\share"), which Windows'
// runtime wants spelled as roots. Throws std::bad_alloc.
std::string stat_path(const char *path);

} // namespace osl::dirs
