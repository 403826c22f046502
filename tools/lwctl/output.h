// lwctl's one way out: every command writes through here. To a console the text goes as
// UTF-16 (WriteConsoleW), so any character shows whatever the code page; to a pipe or a
// file it goes as UTF-8 without a byte order mark, which scripts and logs read alike.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace lwctl {

// Writes the pieces, joined, to standard output or standard error. Out of memory, the text
// is dropped: these also report that.
void out(std::initializer_list<std::wstring_view> pieces) noexcept;
void err(std::initializer_list<std::wstring_view> pieces) noexcept;

// The bytes text becomes in a pipe or a file: UTF-8, every "\n" as "\r\n" (as the C
// runtime's text mode wrote it before), an unpaired surrogate as U+FFFD.
std::string file_bytes(std::wstring_view text);

} // namespace lwctl
