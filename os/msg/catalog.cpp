// Message catalog files: os_load_msgs finds the file for a language, reads it into tagged
// records indexed by id; os_free_msgs releases them.
#include "os/msg/catalog.h"

#include "os/core/format.h"
#include "os/core/handle.h"
#include "os/core/win32.h"
#include "os/dirs/paths/os_paths.h"
#include "os/env/host/languages.h"
#include "os/env/host/os_host.h"
#include "os/files/fileops/os_fileops.h"
#include "os/msg/os_msg.h"
#include "os/str/mbcs.h"
#include "os/str/os_str.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace osl::msg {

namespace {

// fgets stores at most 511 bytes here, and read_catalog rejects a read that fills all of them
// without ending in a newline.
constexpr int kLineBuffer = 512;   // a line holds at most 510 bytes besides its line end

const char kCatalogTag[] = "AAD";
const char kRangeTag[] = "AAC";
const char kLineTag[] = "AAB";
const char kIndexTag[] = "AAA";

// Passes only when r is not null, the size bytes the caller is about to read are readable, and the
// four tag bytes, terminator included, match.
template <typename Record>
bool tagged(const Record *r, size_t size, const char (&tag)[4])
{
    return r != nullptr && !::IsBadReadPtr(r, size) && std::memcmp(r->tag, tag, 4) == 0;
}

// For example "AAB" becomes "aAB" before the free, so a later tagged check on the same pointer
// fails.
template <typename Record>
void release(Record *r)
{
    r->tag[0] = static_cast<char>(r->tag[0] - 'A' + 'a');
    std::free(r);
}

// Line and index records are variable in length, so only their fixed part before the trailing
// array is checked here.
constexpr size_t kRangeFields = sizeof(MsgRange);
constexpr size_t kLineHeader = offsetof(MsgLine, text);
constexpr size_t kIndexHeader = offsetof(MsgIndex, entries);

// Releases a range's lines and index; the range record itself stays.
int32_t release_range_contents(MsgRange *range)
{
    int32_t rc = OS_RC_SUCCESS;
    for (MsgLine *line = range->first; line != nullptr; ) {
        if (!tagged(line, kLineHeader, kLineTag)) {
            rc = OS_RC_CAT_MISSING;
            break;
        }
        // next is read before release, because release frees the line that holds it.
        MsgLine *next = line->next;
        release(line);
        line = next;
    }
    range->first = nullptr;
    if (range->index != nullptr) {
        if (tagged(range->index, kIndexHeader, kIndexTag))
            release(range->index);
        else
            rc = OS_RC_CAT_MISSING;
        range->index = nullptr;
    }
    return rc;
}

// Frees the ranges in file order and stops at the first range that fails its tag or whose contents
// fail. The catalog record itself is freed in every case.
int32_t release_catalog(MsgCatalog *cat)
{
    int32_t rc = OS_RC_SUCCESS;
    for (MsgRange *range = cat->first; range != nullptr; ) {
        if (!tagged(range, kRangeFields, kRangeTag)) {
            rc = OS_RC_CAT_DAMAGED;
            break;
        }
        MsgRange *next = range->next;
        const int32_t r = release_range_contents(range);
        release(range);
        if (r != OS_RC_SUCCESS) {
            rc = r;
            break;
        }
        range = next;
    }
    release(cat);
    return rc;
}

// A catalog being loaded: released with everything read so far unless handed out.
struct CatalogReleaser {
    // CatalogPtr in os_load_msgs uses this, so any early return there frees the ranges and lines
    // read so far.
    void operator()(MsgCatalog *cat) const noexcept { release_catalog(cat); }
};
using CatalogPtr = std::unique_ptr<MsgCatalog, CatalogReleaser>;

// low 1 and high 0 make an empty range (high = low - 1); calloc leaves next, index and first null.
MsgRange *new_range()
{
    auto *r = static_cast<MsgRange *>(std::calloc(1, sizeof(MsgRange)));
    if (r != nullptr) {
        std::memcpy(r->tag, kRangeTag, 4);
        r->low = 1;
        r->high = 0;
    }
    return r;
}

// Indexes a range's lines: cuts each at its first "=" and strips a pair of quotes around
// the text. "=" is below every trail byte, so a byte search finds only real ones.
int32_t close_range(MsgRange *range)
{
    // An empty range gets no index; lookup_message stops at an empty range's low check before it
    // would need one.
    if (range->first == nullptr)
        return OS_RC_SUCCESS;
    // For example, "#BASE" at 100 followed by three lines gives low 100 and high 102, so count is
    // 3.
    const size_t count = static_cast<size_t>(range->high - range->low + 1);
    auto *index = static_cast<MsgIndex *>(
        std::calloc(1, kIndexHeader + count * sizeof(MsgIndexEntry)));
    if (index == nullptr)
        return OS_RC_NO_MEMORY;
    std::memcpy(index->tag, kIndexTag, 4);
    range->index = index;
    MsgLine *line = range->first;
    // Each stored line raised high by one, so the chain should hold exactly count lines; a shorter
    // chain ends with OS_RC_CAT_MISSING.
    for (size_t i = 0; i < count; ++i, line = line->next) {
        if (line == nullptr)
            return OS_RC_CAT_MISSING;
        // read_catalog stores only lines that contain "=", so eq is never null here.
        char *eq = std::strchr(line->text, '=');
        *eq = '\0';
        char *text = eq + 1;
        // For example, the text "Hi" with its quotes is 4 bytes long; the closing quote is cut and
        // text moves past the opening one, leaving Hi.
        if (text[0] == '"' && os_is_last_char(text, '"')) {
            const size_t len = std::strlen(text);
            if (len >= 2) {
                text[len - 1] = '\0';
                ++text;
            } else {
                text += len;   // a lone quote: both ends are the same character
            }
        }
        // Both pointers point into the line's own storage, so an entry stays valid only as long as
        // its line does.
        index->entries[i] = {line->text, text};
    }
    return OS_RC_SUCCESS;
}

bool starts_with(const char *s, const char *prefix)
{
    return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

// The number of a base line: base 10, optional white space and sign, the whole rest of the
// line, 32 bits. An empty number is 0.
bool parse_base(const char *s, int32_t *value)
{
    // For example "#BASE=x=" gives base 0.
    if (*s == '\0') {
        *value = 0;
        return true;
    }
    char *end = nullptr;
    errno = 0;
    const long v = std::strtol(s, &end, 10);
    // "12x" fails because text follows the number. A value beyond 32 bits fails on ERANGE, since
    // long is 32 bits on Windows.
    if (end == s || *end != '\0' || errno == ERANGE)
        return false;
    *value = static_cast<int32_t>(v);
    return true;
}

// Does the last component of name (after its last backslash) hold a "."?
bool has_extension(const char *name)
{
    // mbs_len steps over whole characters, so a trail byte equal to a backslash or "." is never
    // taken for one; "a.b\\msgs" has no extension.
    const char *last = name;
    for (const char *p = name; *p != '\0'; p += osl::str::mbs_len(p))
        if (*p == '\\')
            last = p + 1;
    for (const char *p = last; *p != '\0'; p += osl::str::mbs_len(p))
        if (*p == '.')
            return true;
    return false;
}

// Reads the open file into the catalog.
int32_t read_catalog(std::FILE *f, const char *version, MsgCatalog *cat)
{
    // Lines go into the catalog's first range, which is created empty before this call.
    MsgRange *current = cat->first;
    MsgRange *previous = nullptr;
    MsgLine *tail = nullptr;        // last line of the current range
    bool first_significant = true;
    // A null or empty version skips the comparison, but "#VERS=" must still be the first
    // significant line.
    const bool check_version = version != nullptr && version[0] != '\0';
    char buf[kLineBuffer];

    while (std::fgets(buf, sizeof buf, f) != nullptr) {
        size_t len = std::strlen(buf);
        // For example, 511 bytes with no newline, even a last line at end of file, ends the load.
        if (len >= sizeof buf - 1 && buf[len - 1] != '\n')
            return OS_RC_CAT_LINE_TOO_LONG;
        // Only trailing white space and line ends are trimmed; leading white space stays part of
        // the line.
        while (len > 0 && (buf[len - 1] == ' ' || buf[len - 1] == '\t' || buf[len - 1] == '\r' ||
                           buf[len - 1] == '\n'))
            --len;
        buf[len] = '\0';

        // Blank lines and "//" comments are not significant lines, so "#VERS=" may follow them.
        if (len == 0 || starts_with(buf, "//"))
            continue;
        if (buf[0] == '#') {
            // These directives are accepted and ignored.
            if (starts_with(buf, "#LOWEST=") || starts_with(buf, "#HIGHEST=") ||
                starts_with(buf, "#HIGHEST_ID=") || starts_with(buf, "#LOWEST_ID="))
                continue;
            if (starts_with(buf, "#VERS=")) {
                if (!first_significant || (check_version && std::strcmp(buf + 6, version) != 0))
                    return OS_RC_CAT_VERSION;
                first_significant = false;
                continue;
            }
            if (!starts_with(buf, "#BASE="))
                return OS_RC_CAT_BAD_DIRECTIVE;

            // The current range is indexed before a new one starts, because nothing appends to it
            // afterwards.
            const int32_t rc = close_range(current);
            if (rc != OS_RC_SUCCESS)
                return rc;
            // Only a range with lines gets a successor. An empty one is reused with the new base,
            // so previous is always the last range that holds lines.
            if (current->first != nullptr) {
                MsgRange *next = new_range();
                if (next == nullptr)
                    return OS_RC_NO_MEMORY;
                current->next = next;
                previous = current;
                current = next;
                tail = nullptr;
            }
            // The number follows the next "=" after the directive's own, as in "#BASE=x=100"; a
            // bare "#BASE=100" gives OS_RC_CAT_NO_EQUALS.
            const char *eq = std::strchr(buf + 6, '=');
            if (eq == nullptr)
                return OS_RC_CAT_NO_EQUALS;
            int32_t base = 0;
            if (!parse_base(eq + 1, &base))
                return OS_RC_CAT_BAD_BASE;
            // Ids must rise across ranges: after a range ending at 102, a base of 102 is rejected,
            // while 103 or 200 is accepted, since gaps are allowed.
            if (previous != nullptr && previous->high >= base)
                return OS_RC_CAT_RANGE_ORDER;
            // The range starts empty at base; each line added below takes the next id.
            current->low = base;
            current->high = base - 1;
            first_significant = false;
            continue;
        }
        // Each message line needs "=" because close_range later cuts the line there.
        if (std::strchr(buf, '=') == nullptr)
            return OS_RC_CAT_NO_EQUALS;
        // Every byte is written below, so the record is as zero-filled as calloc would make
        // it; calloc costs twice as much per line, and a catalog has thousands of lines.
        auto *line = static_cast<MsgLine *>(std::malloc(kLineHeader + len + 1));
        if (line == nullptr)
            return OS_RC_NO_MEMORY;
        std::memcpy(line->tag, kLineTag, 4);
        line->next = nullptr;
        std::memcpy(line->text, buf, len + 1);
        if (tail == nullptr)
            current->first = line;
        else
            tail->next = line;
        tail = line;
        // The line's id is the new high; for example, the first line after base 100 gets id 100.
        ++current->high;
        first_significant = false;
    }
    // A read error ends the file as end of file does.
    return close_range(current);
}

} // namespace

// Ranges are ascending, so the search stops at the first range whose high reaches id. With ranges
// 100-102 and 200-201, id 150 stops at the second range and falls below its low, so it is not
// found, while id 201 is at pos 1.
int32_t lookup_message(const MsgCatalog *cat, int32_t id, const char *name, const char **text)
{
    *text = nullptr;
    if (id == INT32_MIN)
        return OS_RC_MSG_RESERVED_ID;
    if (!tagged(cat, sizeof(MsgCatalog), kCatalogTag))
        return OS_RC_INVALID_ARG;
    const MsgRange *range = cat->first;
    for (; range != nullptr; range = range->next) {
        if (!tagged(range, kRangeFields, kRangeTag))
            return OS_RC_CAT_DAMAGED;
        if (range->high >= id)
            break;
    }
    if (range == nullptr || id < range->low)
        return OS_RC_MSG_NOT_FOUND;
    if (range->index == nullptr)
        return OS_RC_CAT_MISSING;
    const size_t pos = static_cast<size_t>(id - range->low);
    // The check covers the index up to and including the wanted entry.
    if (!tagged(range->index, kIndexHeader + (pos + 1) * sizeof(MsgIndexEntry), kIndexTag))
        return OS_RC_CAT_DAMAGED;
    const MsgIndexEntry &entry = range->index->entries[pos];
    if (name != nullptr) {
        if (entry.name == nullptr)
            return OS_RC_CAT_MISSING;
        if (std::strcmp(entry.name, name) != 0)
            return OS_RC_MSG_NAME_MISMATCH;
    }
    if (entry.text == nullptr)
        return OS_RC_CAT_MISSING;
    *text = entry.text;
    return OS_RC_SUCCESS;
}

} // namespace osl::msg

// A relative name goes under "dat" in the parent of the module directory. When either directory
// lookup fails, parent stays empty and the path starts at "\dat\".
int32_t osl::msg::data_file_path(const char *name, char *path) noexcept
{
    if (os_is_absolute_path_name(name)) {
        if (std::strlen(name) >= OS_PATH_SIZE)
            return OS_RC_PATH_TOO_LONG;
        std::strcpy(path, name);
        return OS_RC_SUCCESS;
    }
    char module_dir[OS_PATH_SIZE] = "";
    char parent[OS_PATH_SIZE] = "";
    if (os_get_module_dir_name(module_dir) == nullptr || os_get_dir_name(module_dir, parent) == nullptr)
        parent[0] = '\0';
    return osl::format_to(path, OS_PATH_SIZE, "%s\\dat\\%s", parent, name) ? OS_RC_SUCCESS
                                                                          : OS_RC_PATH_TOO_LONG;
}

extern "C" int32_t __cdecl os_load_msgs(msg_catalog **handle, const char *name, const char *version,
                                        int lang) noexcept
{
    using namespace osl::msg;
    if (handle == nullptr || name == nullptr)
        return OS_RC_INVALID_ARG;
    *handle = nullptr;

    char base[OS_PATH_SIZE];
    int32_t rc = data_file_path(name, base);
    if (rc != OS_RC_SUCCESS)
        return rc;
    char path[OS_PATH_SIZE];
    std::strcpy(path, base);
    int32_t language = -1;
    // Only a name without an extension gets a language suffix; with an extension, language stays
    // -1 and base is used as it is.
    if (!has_extension(name)) {
        language = lang == OS_LANG_REQUEST_WANTED ? os_get_wanted_lang("vhrun.ini")
                 : lang == OS_LANG_REQUEST_OS ? os_get_os_lang() : lang;
        const osl::env::Language *known = osl::env::find_language(language);
        if (known == nullptr)
            return OS_RC_UNKNOWN_LANG;
        if (!osl::format_to(path, "%s%s", base, known->catalog_suffix))
            return OS_RC_PATH_TOO_LONG;
    }
    // When the language file is missing, ".eng" appended to base is tried instead, and this holds
    // for a name with an extension too.
    bool regular = os_is_file_exist(path) != 0;
    if (!regular) {
        if (!osl::format_to(path, "%s%s", base, ".eng"))
            return OS_RC_PATH_TOO_LONG;
        regular = os_is_file_exist(path) != 0;
    }

    osl::UniqueFile f{std::fopen(path, "rt")};
    if (!f)
        return OS_RC_CANNOT_OPEN;
    if (!regular)
        return OS_RC_FILE_NOT_FOUND;

    // Owned until it is handed out: every failure below releases what was read so far.
    CatalogPtr cat{static_cast<MsgCatalog *>(std::calloc(1, sizeof(MsgCatalog)))};
    if (!cat)
        return OS_RC_NO_MEMORY;
    std::memcpy(cat->tag, kCatalogTag, 4);
    cat->language = language;
    // read_catalog appends into cat->first, so the range must exist before the read.
    cat->first = new_range();
    if (cat->first == nullptr)
        return OS_RC_NO_MEMORY;
    // On any failure the CatalogPtr frees the catalog along with every range and line already
    // read.
    rc = read_catalog(f.get(), version, cat.get());
    if (rc != OS_RC_SUCCESS)
        return rc;
    *handle = cat.release();
    return OS_RC_SUCCESS;
}

// *handle is cleared before the tag check, so the caller's pointer is null even when
// OS_RC_INVALID_ARG is returned.
extern "C" int32_t __cdecl os_free_msgs(msg_catalog **handle) noexcept
{
    if (handle == nullptr)
        return OS_RC_INVALID_ARG;
    msg_catalog *cat = *handle;
    *handle = nullptr;
    if (cat == nullptr)
        return OS_RC_SUCCESS;
    if (!osl::msg::tagged(cat, sizeof(msg_catalog), osl::msg::kCatalogTag))
        return OS_RC_INVALID_ARG;
    return osl::msg::release_catalog(cat);
}
