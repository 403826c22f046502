// File and directory status: the path the runtime's status query is asked about.
#pragma once

#include <string>

namespace osl::dirs {

// path as _stat32 accepts it: one trailing separator dropped (except on a drive root), and
// one added to a bare drive ("C:") or a share root ("\\server\share"), which Windows'
// runtime wants spelled as roots. Throws std::bad_alloc.
std::string stat_path(const char *path);

} // namespace osl::dirs
