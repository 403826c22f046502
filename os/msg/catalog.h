// Message catalogs in memory: the tagged records a loaded catalog is made of, and the lookup
// of a message by id that the formatting functions use.
#pragma once

#include <cstdint>

namespace osl::msg {

// Every record starts with a tag of three upper-case letters and a zero byte; its first
// letter is lowered before the record is released, so a stale pointer fails the tag check.
using Tag = char[4];

struct MsgLine {
    Tag tag;                 // "AAB"
    MsgLine *next;           // next line of the same range
    char text[1];            // the trimmed line, stored inline; "=" cut to NUL once indexed
};

struct MsgIndexEntry {
    char *name;              // the part of the line before its first "="
    char *text;              // the message text, quotes stripped
};

struct MsgIndex {
    Tag tag;                 // "AAA"
    MsgIndexEntry entries[1];  // high - low + 1 entries, in id order
};

struct MsgRange {
    Tag tag;                 // "AAC"
    int32_t low;             // id of the first message
    int32_t high;            // id of the last message; low - 1 when empty
    MsgRange *next;          // ranges in file order, ascending ids
    MsgIndex *index;         // null until the range is closed
    MsgLine *first;          // null while the range is empty
};

} // namespace osl::msg

// The handle of the public interface.
struct msg_catalog {
    osl::msg::Tag tag;           // "AAD"
    osl::msg::MsgRange *first;   // never null in a loaded catalog
    int32_t language;            // resolved language code, or -1 when the name had an extension
};

namespace osl::msg {

using MsgCatalog = ::msg_catalog;

// Where the layer's data files are: an absolute name as it is, any other under the "dat"
// directory beside the layer module's directory, into path (OS_PATH_SIZE bytes).
// OS_RC_SUCCESS, or OS_RC_PATH_TOO_LONG when it does not fit.
int32_t data_file_path(const char *name, char *path) noexcept;

// The message text of id, checked against name when name is not null. The text lives in the
// catalog. Returns a status code.
int32_t lookup_message(const MsgCatalog *cat, int32_t id, const char *name, const char **text);

} // namespace osl::msg
