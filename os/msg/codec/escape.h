// Escaped text: the decoder behind os_ascii2binary and the formatting engine, with its table
// of the system ANSI code page's lead bytes, and the whole-file form of File2String and
// String2File.
#pragma once

#include <cstddef>
#include <cstdint>

namespace osl::msg {

// Byte classes of the decoder's table.
enum : uint8_t {
    kClassPlain = 0,
    kClassLead = 1,       // lead byte of the system's double-byte code page
    kClassBackslash = 2,
    kClassEnd = 3,        // the terminating zero
};

// Fills the decoder's table from the lead bytes of the system's current ANSI code page
// (IsDBCSLeadByte), not the locale's (osl::str::is_locale_lead). The layer's initialisation
// runs it; a decoder that finds it not yet built builds it first, so text decoded before the
// initialisation still keeps its double-byte characters whole.
void build_ansi_lead_table() noexcept;

// Decodes the escapes \n \r \t and \\ of src into dst (which may be src; the result is never
// longer). Double-byte characters are copied whole when the character-set type is double-byte.
void decode_escapes(const char *src, char *dst) noexcept;

// ---- the whole-file form ----------------------------------------------------------------
// Every byte stands for itself except 0x00, 0x0A, 0x0D and 0x5C, written "\\0", "\\n",
// "\\r" and two backslashes. The text stands for bytes, not characters: a trail byte 0x5C is
// escaped like any other, so both directions walk byte by byte.

// Writes the escaped form of the n bytes at src to dst, which must hold 2 * n bytes and not
// overlap src (no terminator), and returns the end of what was written.
char *escape_bytes(const unsigned char *src, std::size_t n, char *dst) noexcept;

enum class Unescape { kFull, kEnd, kMalformed };

// Decodes escaped text from *src into dst, at most cap bytes, advancing *src past what it
// consumed and setting *written. Stops when dst is full (kFull), at the terminator (kEnd),
// or before an escape other than the four (a backslash at the very end included) with
// everything before it decoded (kMalformed).
Unescape unescape_bytes(const char **src, char *dst, std::size_t cap, std::size_t *written) noexcept;

} // namespace osl::msg
