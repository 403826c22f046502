// Text between the ANSI code page, UTF-16 and UTF-8, for the launch service's two routes:
// the ANSI entry points widen their strings, and the wide code narrows a text back only
// where the ANSI form stands for exactly the same characters.
#pragma once

#include <string>
#include <string_view>

namespace svc {

// The marked form of a text beyond the ANSI code page, in the scrambled account record and
// in passwords scrambled by EncryptStringW: this prefix, then the text's UTF-8 bytes. '*'
// occurs in no user or domain name.
constexpr std::string_view kUtf8Mark = "*UTF-8*";

// UTF-16 of ANSI code-page text (null: empty).
std::wstring from_ansi(const char *text);

// The ANSI code-page bytes of text into out, only when they convert back to exactly text
// (no best-fit look-alikes, no default character); false otherwise.
bool to_ansi_exact(std::wstring_view text, std::string &out);

// The ANSI code-page bytes of text; unrepresentable characters become the code page's
// default character. For texts only shown to people.
std::string to_ansi_lossy(std::wstring_view text);

// UTF-8 of text; false for an unpaired surrogate.
bool to_utf8(std::wstring_view text, std::string &out);

// UTF-16 of UTF-8 bytes; false for bytes that are not UTF-8.
bool from_utf8(std::string_view bytes, std::wstring &out);

// Overwrites a string's characters before it is freed: any text here may be a password,
// and the conversions wipe every copy they make of one.
void wipe(std::string &s) noexcept;
void wipe(std::wstring &s) noexcept;

// True when text holds a surrogate without its partner.
bool has_unpaired_surrogate(std::wstring_view text) noexcept;

// The bytes a text is stored as: its ANSI bytes when exactly representable (and not
// starting with the mark), else the marked UTF-8 form. False for an unpaired surrogate.
bool to_stored_bytes(std::wstring_view text, std::string &out);

// The text of stored bytes: the marked form as UTF-8 (when allow_mark), else ANSI bytes.
std::wstring from_stored_bytes(std::string_view bytes, bool allow_mark);

} // namespace svc
