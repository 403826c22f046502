// The directory archive: every file of a tree in one byte stream, and back.
#include "os/dirs/archive.h"

#include "os/core/errors.h"
#include "os/core/handle.h"
#include "os/core/win32.h"
#include "os/dirs/os_dirs.h"
#include "os/dirs/paths/pathwalk.h"
#include "os/dirs/paths/roots.h"
#include "os/dirs/treewalk.h"
#include "os/files/fileops/os_fileops.h"
#include "os/files/fileops/staging.h"
#include "os/str/mbcs.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace osl::dirs {

namespace {

constexpr std::size_t kPathBytes = OS_PATH_SIZE;
constexpr std::size_t kMaxName = 1023;             // the reader's name buffer, terminator aside
constexpr unsigned long kMaxSize = 99999999UL;     // what 8 digits can say
constexpr std::size_t kChunk = 64 * 1024;          // I/O buffer: the format has no chunking
constexpr const char *kVersion = "1000";

// The name of path's last component, after either separator.
const char *base_name(const char *path) noexcept
{
    const char *sep = osl::dirs::last_of(path, '\\');
    const char *slash = osl::dirs::last_of(path, '/');
    if (slash != nullptr && (sep == nullptr || slash > sep))
        sep = slash;
    return sep != nullptr ? sep + 1 : path;
}

// The file a handle or a path names, as the system identifies it; unknown when it cannot
// be asked.
struct FileIdentity {
    bool known = false;
    DWORD volume = 0, high = 0, low = 0;

    FileIdentity() = default;
    explicit FileIdentity(HANDLE h) noexcept
    {
        BY_HANDLE_FILE_INFORMATION info;
        if (h != nullptr && h != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(h, &info)) {
            known = true;
            volume = info.dwVolumeSerialNumber;
            high = info.nFileIndexHigh;
            low = info.nFileIndexLow;
        }
    }
    static FileIdentity of(const char *path) noexcept
    {
        osl::FileHandle f{::CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, 0, nullptr)};
        return FileIdentity(f.get());
    }
    bool same(const FileIdentity &o) const noexcept
    {
        return known && o.known && volume == o.volume && high == o.high && low == o.low;
    }
};

// Appends to the archive through one buffer, so the small header fields cost no call each.
class ArchiveWriter {
public:
    // h writes path; replaced: the archive path is staged to replace, or null.
    ArchiveWriter(HANDLE h, const char *path, const char *replaced)
        : h_(h), own_name_(base_name(path)), own_(h),
          replaced_name_(replaced != nullptr ? base_name(replaced) : nullptr),
          replaced_(replaced != nullptr ? FileIdentity::of(replaced) : FileIdentity()),
          buf_(kChunk)
    {
    }

    // Whether the tree's file at path, named name in its directory, is the archive itself:
    // the file being written, or the older archive it replaces. The name sorts out the
    // candidates; only they are opened.
    bool is_own_file(const char *name, const char *path) const noexcept
    {
        const bool own = ::lstrcmpiA(name, own_name_) == 0;
        const bool replaced = replaced_name_ != nullptr && ::lstrcmpiA(name, replaced_name_) == 0;
        if (!own && !replaced)
            return false;
        const FileIdentity file = FileIdentity::of(path);
        return (own && file.same(own_)) || (replaced && file.same(replaced_));
    }

    bool put(const void *data, std::size_t n) noexcept
    {
        const char *p = static_cast<const char *>(data);
        while (n > 0) {
            if (used_ == buf_.size() && !flush())
                return false;
            const std::size_t take = std::min(n, buf_.size() - used_);
            std::memcpy(buf_.data() + used_, p, take);
            used_ += take;
            p += take;
            n -= take;
        }
        return true;
    }

    // Copies exactly size bytes of file into the archive, reading straight into the buffer.
    // OS_RC_UNEXPECTED_EOF when the file ends early (it shrank since its size was taken).
    int32_t put_file(HANDLE file, unsigned long size) noexcept
    {
        while (size > 0) {
            if (used_ == buf_.size() && !flush())
                return OS_RC_DISK_FULL;
            const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, buf_.size() - used_));
            DWORD got = 0;
            if (!::ReadFile(file, buf_.data() + used_, want, &got, nullptr))
                return osl::last_win32();
            if (got == 0)
                return OS_RC_UNEXPECTED_EOF;
            used_ += got;
            size -= got;
        }
        return OS_RC_SUCCESS;
    }

    bool flush() noexcept
    {
        DWORD done = 0;
        if (used_ > 0 && (!::WriteFile(h_, buf_.data(), static_cast<DWORD>(used_), &done, nullptr)
                          || done != used_))
            return false;
        used_ = 0;
        return true;
    }

private:
    HANDLE h_;
    const char *own_name_;          // the name of the file h_ writes
    FileIdentity own_;
    const char *replaced_name_;     // the name of the archive replaced, or null
    FileIdentity replaced_;
    std::vector<char> buf_;
    std::size_t used_ = 0;
};

// Reads the archive through one buffer. Short reads happen only at its end or after a read
// error, which failure() tells apart.
class ArchiveReader {
public:
    explicit ArchiveReader(HANDLE h) : h_(h), buf_(kChunk) {}

    // Up to n bytes into out; fewer only at the end of the archive.
    std::size_t get(void *out, std::size_t n) noexcept
    {
        char *p = static_cast<char *>(out);
        std::size_t done = 0;
        while (done < n) {
            if (pos_ == len_ && !refill())
                break;
            const std::size_t take = std::min(n - done, len_ - pos_);
            std::memcpy(p + done, buf_.data() + pos_, take);
            pos_ += take;
            done += take;
        }
        return done;
    }

    // The buffered bytes not yet consumed, refilled when empty; empty at the end.
    std::pair<const char *, std::size_t> peek() noexcept
    {
        if (pos_ == len_)
            refill();
        return {buf_.data() + pos_, len_ - pos_};
    }
    void consume(std::size_t n) noexcept { pos_ += n; }

    // The Windows error of a read that failed; 0 while every read succeeded. A failed read
    // ends the reading like the end of the archive, and the caller tells them apart here.
    DWORD failure() const noexcept { return failure_; }

private:
    bool refill() noexcept
    {
        DWORD got = 0;
        if (failure_ == 0 && !::ReadFile(h_, buf_.data(), static_cast<DWORD>(buf_.size()), &got, nullptr)) {
            failure_ = ::GetLastError();
            if (failure_ == 0)
                failure_ = ERROR_READ_FAULT;
            got = 0;
        }
        pos_ = 0;
        len_ = got;
        return got > 0;
    }

    HANDLE h_;
    DWORD failure_ = 0;
    std::vector<char> buf_;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
};

// A field of exactly n decimal digits (n <= 8). A sign, a space or any other byte makes
// it no number: the reader must not turn damage into a huge or negative count.
bool parse_digits(const char *field, std::size_t n, unsigned long *value) noexcept
{
    unsigned long v = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (field[i] < '0' || field[i] > '9')
            return false;
        v = v * 10 + static_cast<unsigned long>(field[i] - '0');
    }
    *value = v;
    return true;
}

// The child always gets its own backslash, so every relative name starts right after the
// first root_len + 1 bytes, even below a root given with a trailing backslash.
int32_t write_entries(const std::string &current, ArchiveWriter &out, std::size_t root_len)
{
    return for_each_child(current, false, [&](const std::string &child, const char *name_here,
                                              const struct _stat32 *st) {
        if (st == nullptr)
            return OS_RC_SUCCESS;               // vanished, or a name the system cannot open
        if ((st->st_mode & _S_IFDIR) != 0)
            return write_entries(child, out, root_len);
        if (out.is_own_file(name_here, child.c_str()))
            return OS_RC_SUCCESS;               // the archive being written, inside the tree
        const std::string name = child.substr(root_len + 1);
        if (name.empty() || name.size() > kMaxName)
            return OS_RC_VALUE_TOO_LONG;        // the reader would stop at it
        osl::FileHandle file{::CreateFileA(child.c_str(), GENERIC_READ,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                           FILE_FLAG_SEQUENTIAL_SCAN, nullptr)};
        if (!file)
            return osl::last_win32();
        LARGE_INTEGER size;
        if (!::GetFileSizeEx(file.get(), &size))
            return osl::last_win32();
        if (size.QuadPart > static_cast<LONGLONG>(kMaxSize))
            return OS_RC_VALUE_TOO_LONG;        // 9 digits would shift every later field
        char field[16];
        std::snprintf(field, sizeof field, "%04u", static_cast<unsigned>(name.size()));
        if (!out.put(field, 4) || !out.put(name.data(), name.size()))
            return OS_RC_DISK_FULL;
        std::snprintf(field, sizeof field, "%08lu", static_cast<unsigned long>(size.QuadPart));
        if (!out.put(field, 8))
            return OS_RC_DISK_FULL;
        return out.put_file(file.get(), static_cast<unsigned long>(size.QuadPart));
    });
}

// Reads one entry's name and size. Returns false at the end of the archive: a missing or
// zero name length, an empty or over-long name, a missing size. *rc is set when the entry
// must be refused instead (a size that is not a number).
bool read_entry(ArchiveReader &in, char separator, std::string *name, unsigned long *size,
                int32_t *rc)
{
    char field[8];
    unsigned long len = 0;
    if (in.get(field, 4) != 4 || field[0] == '\0' || !parse_digits(field, 4, &len))
        return false;
    if (len == 0 || len > kMaxName)
        return false;
    char raw[kMaxName + 1];
    if (in.get(raw, len) != len)
        return false;
    raw[len] = '\0';
    if (raw[0] == '\0')
        return false;
    if (separator == '/')
        for (char *p = raw; *p != '\0'; p += osl::str::char_len(p))
            if (*p == '/')
                *p = '\\';
    if (in.get(field, 8) != 8)
        return false;
    if (!parse_digits(field, 8, size)) {
        *rc = OS_RC_UNEXPECTED_EOF;
        return false;
    }
    name->assign(raw);
    return true;
}

// Writes size bytes of the entry's contents to the open file; an entry cut short by the
// end of the archive is completed with zero bytes (*cut tells so, and the reading ends
// after it).
int32_t copy_contents(ArchiveReader &in, HANDLE file, unsigned long size, bool *cut)
{
    static const char kZeros[4096] = {};
    while (size > 0) {
        const char *data = kZeros;
        std::size_t n = std::min<std::size_t>(size, sizeof kZeros);
        if (!*cut) {
            const auto avail = in.peek();
            if (avail.second == 0) {
                if (in.failure() != 0)
                    return static_cast<int32_t>(in.failure());
                *cut = true;
                continue;
            }
            data = avail.first;
            n = std::min<std::size_t>(size, avail.second);
            in.consume(n);
        }
        DWORD done = 0;
        if (!::WriteFile(file, data, static_cast<DWORD>(n), &done, nullptr) || done != n)
            return OS_RC_DISK_FULL;
        size -= static_cast<unsigned long>(n);
    }
    return OS_RC_SUCCESS;
}

// Writes the entry to path and closes it, OS_RC_DISK_FULL when the close fails (the last
// data may have been lost with it).
int32_t write_entry_file(ArchiveReader &in, osl::FileHandle file, unsigned long size, bool *cut)
{
    const int32_t rc = copy_contents(in, file.get(), size, cut);
    if (rc != OS_RC_SUCCESS)
        return rc;
    return ::CloseHandle(file.release()) ? OS_RC_SUCCESS : OS_RC_DISK_FULL;
}

// Writes an entry to path. A new file is written where it stands (one this call made and
// could not complete goes again); a file already there is replaced in one step by a
// complete one made beside it, so it keeps its old contents on any failure and a hard link
// is replaced as a name.
int32_t extract(ArchiveReader &in, const std::string &path, unsigned long size, bool *cut)
{
    osl::FileHandle file{::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file) {
        const int32_t rc = write_entry_file(in, std::move(file), size, cut);
        if (rc != OS_RC_SUCCESS)
            ::DeleteFileA(path.c_str());
        return rc;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS)
        return osl::last_win32();
    osl::files::StagedFile staged;
    const int32_t made = staged.create(path.c_str());
    if (made != OS_RC_SUCCESS)
        return made;
    osl::FileHandle temp{::CreateFileA(staged.path(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (!temp)
        return osl::last_win32();
    const int32_t rc = write_entry_file(in, std::move(temp), size, cut);
    if (rc != OS_RC_SUCCESS)
        return rc;
    // The old file's attributes do not stop its replacement: the archive names what it holds.
    return staged.commit(true);
}

// The header and every entry of dir, flushed: OS_RC_SUCCESS only when all is written.
int32_t write_archive(const char *dir, std::size_t dir_len, ArchiveWriter &&out)
{
    char length[8];
    std::snprintf(length, sizeof length, "%04u", static_cast<unsigned>(dir_len));
    if (!out.put(kVersion, 4) || !out.put(length, 4) || !out.put(dir, dir_len) || !out.put("\\", 1))
        return OS_RC_DISK_FULL;
    const int32_t rc = write_entries(dir, out, dir_len);
    if (!out.flush())
        return rc == OS_RC_SUCCESS ? OS_RC_DISK_FULL : rc;
    return rc;
}

int32_t dir2file(const char *dir, const char *archive)
{
    if (dir == nullptr || archive == nullptr)
        return OS_RC_INVALID_ARG;
    if (!os_is_dir_exist(dir))
        return OS_RC_SOURCE_MISSING;
    const std::size_t dir_len = std::strlen(dir);
    if (dir_len >= kPathBytes)
        return OS_RC_PATH_TOO_LONG;
    // Written beside an existing archive and renamed over it when complete: the old one
    // stays whole on any failure, and no tail of a longer old archive is read as more
    // entries. A read-only archive refuses, as its opening for writing would.
    // A status query that failed otherwise writes nothing: the archive may be there.
    DWORD attrs = 0;
    const osl::files::WriteTarget target = osl::files::write_target(archive, &attrs);
    if (target == osl::files::WriteTarget::kUnknown)
        return osl::last_win32();
    const bool replacing = target == osl::files::WriteTarget::kReplace;
    if (replacing && (attrs & FILE_ATTRIBUTE_READONLY) != 0)
        return ERROR_ACCESS_DENIED;
    osl::files::StagedFile staged;
    if (replacing) {
        const int32_t made = staged.create(archive);
        if (made != OS_RC_SUCCESS)
            return made;
    }
    const char *written = replacing ? staged.path() : archive;
    osl::FileHandle file{::CreateFileA(written, GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                       replacing ? TRUNCATE_EXISTING : CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (!file)
        return osl::last_win32();
    int32_t rc = write_archive(dir, dir_len,
                               ArchiveWriter(file.get(), written, replacing ? archive : nullptr));
    if (rc == OS_RC_SUCCESS && !::CloseHandle(file.release()))
        rc = OS_RC_DISK_FULL;
    if (rc != OS_RC_SUCCESS) {
        file.reset();
        if (!replacing && os_is_file_exist(archive))
            ::DeleteFileA(archive);         // made by this call, and incomplete
        return rc;
    }
    return replacing ? staged.commit(false) : OS_RC_SUCCESS;
}

// The result of a header cut short: the archive's end, or the read that failed.
int32_t cut_short(const ArchiveReader &in) noexcept
{
    return in.failure() != 0 ? static_cast<int32_t>(in.failure()) : OS_RC_UNEXPECTED_EOF;
}

int32_t file2dir(const char *archive, const char *given_dir)
{
    // "" is no target: with the backslash every entry gets, it would be the drive's root.
    if (archive == nullptr || given_dir == nullptr || given_dir[0] == '\0')
        return OS_RC_INVALID_ARG;
    // Entries are named from the target as the system reads it (see copy_dir_ex).
    const std::string settled = settled_path(given_dir);
    if (settled.empty())
        return OS_RC_INVALID_ARG;
    const char *dir = settled.c_str();
    osl::FileHandle file{::CreateFileA(archive, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr)};
    if (!file)
        return osl::last_win32();
    ArchiveReader in(file.get());

    // The header: version (not checked), source path length, source path, separator.
    char field[8];
    unsigned long path_len = 0;
    if (in.get(field, 4) != 4 || in.get(field, 4) != 4 || !parse_digits(field, 4, &path_len))
        return cut_short(in);
    char skip[256];
    for (unsigned long left = path_len; left > 0;) {
        const std::size_t n = std::min<std::size_t>(left, sizeof skip);
        if (in.get(skip, n) != n)
            return cut_short(in);
        left -= static_cast<unsigned long>(n);
    }
    char separator = 0;
    if (in.get(&separator, 1) != 1)
        return cut_short(in);

    std::string name;
    std::string made_dir;
    unsigned long size = 0;
    int32_t rc = OS_RC_SUCCESS;
    bool cut = false;
    while (!cut && read_entry(in, separator, &name, &size, &rc)) {
        if (!is_safe_entry_name(name.c_str()))
            return OS_RC_UNEXPECTED_EOF;
        // No second separator: the target \ and the entry srv\share\f would join as the
        // file f on the share \\srv\share.
        std::string path{dir};
        if (!ends_with(dir, '\\') && !ends_with(dir, '/'))
            path += '\\';
        path += name;
        if (path.size() >= kPathBytes)
            return OS_RC_PATH_TOO_LONG;
        char parent[kPathBytes];
        if (os_get_dir_name(path.c_str(), parent) == nullptr)
            return OS_RC_BAD_DIR_NAME;
        // Entries of one directory follow each other: its path is made once for them all.
        // Below the target, a directory usually lacks only its last component.
        if (made_dir != parent) {
            const int32_t made = std::strcmp(parent, dir) == 0 || made_dir.empty() ? os_make_path(parent)
                                                                                  : make_child_dir(parent);
            if (made != OS_RC_SUCCESS)
                return made;
            made_dir = parent;
        }
        const int32_t written = extract(in, path, size, &cut);
        if (written != OS_RC_SUCCESS)
            return written;
    }
    if (in.failure() != 0)
        return static_cast<int32_t>(in.failure());  // not the end: the archive could not be read
    return rc;
}

} // namespace

bool is_safe_entry_name(const char *name)
{
    // Judged in the characters the file system will see.
    const std::wstring wide = file_api_wide(name);
    if (wide.empty())
        return false;

    // Absolute forms: "\x", "/x", "\\server", "C:..."; a colon anywhere else would name a
    // stream, which no file of a tree has.
    if (wide[0] == L'\\' || wide[0] == L'/' || wide.find(L':') != std::wstring::npos)
        return false;
    std::size_t start = 0;
    while (start <= wide.size()) {
        std::size_t end = wide.find_first_of(L"\\/", start);
        if (end == std::wstring::npos)
            end = wide.size();
        const wchar_t *c = wide.c_str() + start;
        const std::size_t n = end - start;
        // Empty, ".", ".." and the forms Windows trims to them ("...", ". ").
        bool dots_only = true;
        for (std::size_t i = 0; i < n; ++i)
            if (c[i] != L'.' && c[i] != L' ')
                dots_only = false;
        if (n == 0 || dots_only || is_device_component(c, n))
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace osl::dirs

extern "C" int32_t __cdecl os_dir2file(const char *dir, const char *archive, int) noexcept
{
    return osl::or_on_no_memory<int32_t>(OS_RC_NO_MEMORY, [&] { return osl::dirs::dir2file(dir, archive); });
}

extern "C" int32_t __cdecl os_file2dir(const char *archive, const char *dir) noexcept
{
    return osl::or_on_no_memory<int32_t>(OS_RC_NO_MEMORY, [&] { return osl::dirs::file2dir(archive, dir); });
}
