// Whole-tree work: remove, copy, move, and rename out of the way before removing.
#include "os/core/errors.h"
#include "os/core/handle.h"
#include "os/core/win32.h"
#include "os/dirs/os_dirs.h"
#include "os/dirs/paths/pathwalk.h"
#include "os/dirs/paths/roots.h"
#include "os/dirs/tmpdir.h"
#include "os/dirs/treewalk.h"
#include "os/env/sys/os_sys.h"
#include "os/files/fileops/os_fileops.h"
#include "os/files/fileops/transfer.h"

#include <direct.h>
#include <sys/stat.h>

#include <cstring>
#include <new>
#include <string>

namespace osl::dirs {

namespace {

constexpr std::size_t kPathBytes = OS_PATH_SIZE;

// The directory containing path, for the working-directory moves; "" when there is none.
std::string parent_of(const std::string &path)
{
    char parent[kPathBytes];
    if (path.size() >= kPathBytes || os_get_dir_name(path.c_str(), parent) == nullptr)
        return {};
    return parent;
}

void enter_parent(const std::string &path)
{
    const std::string parent = parent_of(path);
    if (!parent.empty())
        ::SetCurrentDirectoryA(parent.c_str());
}

// Removes a directory that holds nothing any more. A read-only directory refuses removal
// on Windows: force clears the attribute first.
int32_t remove_empty_dir(const std::string &path, bool force)
{
    if (::RemoveDirectoryA(path.c_str()))
        return OS_RC_SUCCESS;
    const int32_t error = osl::last_win32();
    if (::_rmdir(path.c_str()) == 0)
        return OS_RC_SUCCESS;
    if (force && ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL)
        && ::RemoveDirectoryA(path.c_str()))
        return OS_RC_SUCCESS;
    return error;
}

// A junction or a symbolic link, by its reparse tag (is_link_entry).
bool is_link(const std::string &path) noexcept
{
    const DWORD attrs = ::GetFileAttributesA(path.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES || (attrs & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return false;
    // The search reports the tag of the entry itself, never of what it points to. An entry
    // whose tag cannot be read is taken for a link: removing it never empties anything.
    WIN32_FIND_DATAA data;
    const osl::FindHandle found{::FindFirstFileA(path.c_str(), &data)};
    return !found || is_link_entry(data.dwFileAttributes, data.dwReserved0);
}

// Removes path and all it holds. The caller has put the working directory outside the tree
// (in the parent of path), where it stays: the paths are absolute.
int32_t remove_tree(const std::string &path, bool force)
{
    const int32_t rc = for_each_child(path, true, [&](const std::string &child, const char *,
                                                      const struct _stat32 *st) {
        if (st == nullptr)
            return OS_RC_SUCCESS;
        // A link to a directory goes as a link: following it would empty a tree elsewhere.
        if ((st->st_mode & _S_IFDIR) != 0)
            return is_link(child) ? remove_empty_dir(child, force) : remove_tree(child, force);
        return os_remove_file(child.c_str(), force);
    });
    if (rc != OS_RC_SUCCESS)
        return rc;
    return remove_empty_dir(path, force);
}

int32_t copy_tree(const std::string &source, const std::string &target, bool top)
{
    const int32_t made = top ? os_make_path(target.c_str()) : make_child_dir(target.c_str());
    if (made != OS_RC_SUCCESS)
        return made;
    return for_each_child(source, true, [&](const std::string &child, const char *name,
                                            const struct _stat32 *st) {
        if (st == nullptr) {
            // Listed but its status cannot be read (a dangling link, a name the system
            // cannot open): say which, and copy the rest.
            os_messagebox(nullptr, child.c_str(), "Unrecognized directory", 0);
            return OS_RC_SUCCESS;
        }
        const std::string to = child_path(target, name, true);
        if ((st->st_mode & _S_IFDIR) != 0)
            return copy_tree(child, to, false);
        // A new tree has no target yet: the plain copy is what os_copy_file would end in.
        // It never opens an existing file, so a merge's target files (read-only ones, hard
        // links to files outside the tree) take os_copy_file's whole way and are replaced
        // as names.
        if (::CopyFileA(child.c_str(), to.c_str(), TRUE))
            return OS_RC_SUCCESS;
        return os_copy_file(child.c_str(), to.c_str(), 1);
    });
}

// A copy into its own subtree would copy what it has just made, without end.
bool target_inside_source(const char *source, const char *target)
{
    const std::string s = resolved_path(source);
    const std::string t = resolved_path(target);
    return !s.empty() && !t.empty() && path_inside(t.c_str(), s.c_str()) == 1;
}

int32_t remove_minus_r(const char *path, int force)
{
    if (path == nullptr)
        return OS_RC_INVALID_ARG;
    if (os_is_file_exist(path))
        return os_remove_file(path, force);
    if (!os_is_dir_exist(path))
        return OS_RC_NOT_EXIST;
    // A drive name ("C:", "C:.") is absolute and too short, never the working directory it
    // would resolve to; every other spelling of a root is refused once resolved.
    std::string full = resolved_path(path);
    if (full.empty())
        return OS_RC_INVALID_ARG;
    if (names_root(path))
        return OS_RC_PATH_TOO_SHORT;
    // Without its trailing separator: its parent is then the directory above it, not the
    // directory itself, which cannot go while it is the working directory.
    strip_trailing_separators(&full[0]);
    full.resize(std::strlen(full.c_str()));
    if (is_link(full))
        return remove_empty_dir(full, force != 0);      // the link goes, not what it names

    // The working directory waits in the parent: the tree cannot go while it is inside.
    const osl::WorkingDirGuard back;
    const int drive = force ? ::_getdrive() : 0;
    if (force && !os_is_unc_path(full.c_str())) {
        const char letter = static_cast<char>(full[0] | 0x20);
        if (letter < 'a' || letter > 'z' || ::_chdrive(letter - 'a' + 1) != 0)
            return OS_RC_CANNOT_CHANGE_DRIVE;
    }
    enter_parent(full);
    const int32_t rc = remove_tree(full, force != 0);
    if (drive != 0)
        ::_chdrive(drive);
    return rc;
}

int32_t copy_dir_ex(const char *given_source, const char *given_target, int merge)
{
    if (given_source == nullptr || given_target == nullptr)
        return OS_RC_INVALID_ARG;
    // Every child is named from these: spelled as the system reads them, "t " and "t\x\.."
    // name the directory the copy makes, not one that never comes to be.
    const std::string settled_source = settled_path(given_source);
    const std::string settled_target = settled_path(given_target);
    if (settled_source.empty() || settled_target.empty())
        return OS_RC_INVALID_ARG;
    const char *source = settled_source.c_str();
    const char *target = settled_target.c_str();
    if (merge == 0) {
        const int32_t rc = osl::files::check_transfer_paths(source, target);
        if (rc != OS_RC_SUCCESS)
            return rc;
    } else if (!os_is_dir_exist(source) && !os_is_file_exist(source)) {
        return OS_RC_SOURCE_MISSING;
    }
    if (target_inside_source(source, target))
        return OS_RC_INVALID_ARG;
    return copy_tree(source, target, true);
}

int32_t move_dir(const char *source, const char *target, int ignored)
{
    if (source == nullptr || target == nullptr)
        return OS_RC_INVALID_ARG;
    const int32_t rc = osl::files::check_transfer_paths(source, target);
    if (rc != OS_RC_SUCCESS)
        return rc;
    // A root is never moved away, in any spelling: across drives it would be removed.
    if (names_root(source))
        return OS_RC_PATH_TOO_SHORT;
    if (source[0] == target[0]) {
        if (::MoveFileA(source, target))
            return OS_RC_SUCCESS;
        // Two shares, or relative paths on different drives: not one volume after all.
        if (::GetLastError() != ERROR_NOT_SAME_DEVICE)
            return osl::last_win32();
    }
    const std::string settled_source = settled_path(source);
    const std::string settled_target = settled_path(target);
    if (settled_source.empty() || settled_target.empty())
        return OS_RC_INVALID_ARG;
    if (target_inside_source(source, target))
        return OS_RC_INVALID_ARG;
    const int32_t copied = copy_tree(settled_source, settled_target, true);
    if (copied != OS_RC_SUCCESS)
        return copied;
    return os_remove_minus_r(source, 1, ignored);
}

int32_t rename_remove_dir(const char *path, int force)
{
    if (path == nullptr)
        return OS_RC_INVALID_ARG;
    // A root cannot be renamed, and must not be tried: refused as the removal would be.
    if (os_is_dir_exist(path) && names_root(path))
        return OS_RC_PATH_TOO_SHORT;
    std::string candidate{path};
    for (int i = 0; i < 1000 && os_is_dir_exist(candidate.c_str()); ++i)
        candidate = path + std::to_string(i);
    if (move_dir(path, candidate.c_str(), 0) == OS_RC_SUCCESS)
        return os_remove_minus_r(candidate.c_str(), force, 1);
    return os_remove_minus_r(path, force, 1);
}

} // namespace

} // namespace osl::dirs

extern "C" int32_t __cdecl os_remove_minus_r(const char *path, int force, int) noexcept
{
    return osl::or_on_no_memory<int32_t>(OS_RC_NO_MEMORY, [&] { return osl::dirs::remove_minus_r(path, force); });
}

extern "C" int32_t __cdecl os_copy_dir(const char *source, const char *target) noexcept
{
    return os_copy_dir_ex(source, target, 0);
}

extern "C" int32_t __cdecl os_copy_dir_ex(const char *source, const char *target, int merge) noexcept
{
    return osl::or_on_no_memory<int32_t>(OS_RC_NO_MEMORY, [&] { return osl::dirs::copy_dir_ex(source, target, merge); });
}

extern "C" int32_t __cdecl os_move_dir(const char *source, const char *target, int ignored) noexcept
{
    return osl::or_on_no_memory<int32_t>(OS_RC_NO_MEMORY, [&] { return osl::dirs::move_dir(source, target, ignored); });
}

extern "C" int32_t __cdecl os_rename_remove_dir(const char *path, int force) noexcept
{
    return osl::or_on_no_memory<int32_t>(OS_RC_NO_MEMORY, [&] { return osl::dirs::rename_remove_dir(path, force); });
}
