// Escaped text: the lead-byte table behind os_ascii2binary, and the decoder itself for the
// formatting engine.
#pragma once

#include <cstdint>

namespace osl::msg {

// Byte classes of the decoder's table.
enum : uint8_t {
    kClassPlain = 0,
    kClassLead = 1,       // lead byte of the system's double-byte code page
    kClassBackslash = 2,
    kClassEnd = 3,        // the terminating zero
};

// Fills the table from the system's current ANSI code page. The layer's initialisation runs
// it; a decoder that finds it not yet built builds it first, so text decoded before the
// initialisation still keeps its double-byte characters whole.
void build_lead_byte_table() noexcept;

// The class of byte b in the table as built.
uint8_t lead_byte_class(unsigned char b) noexcept;

// Decodes the escapes \n \r \t and \\ of src into dst (which may be src; the result is never
// longer). Double-byte characters are copied whole when the character-set type is double-byte.
void decode_escapes(const char *src, char *dst) noexcept;

} // namespace osl::msg
