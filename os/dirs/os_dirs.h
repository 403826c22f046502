/**
 * @file
 * launchwick OS layer, directories: enumeration, creation, temporary and persistent
 * directories, directory trees and the directory archive; with os/dirs/paths/os_paths.h,
 * path names and validation and the status of files and directories.
 * Included through os/core/os_layer.h; the conventions are there.
 */
#ifndef LAUNCHWICK_OS_DIRS_H
#define LAUNCHWICK_OS_DIRS_H

#include <stdint.h>

#include "os/core/os_export.h"
#include "os/core/os_status.h"
#include "os/dirs/paths/os_paths.h"

OS_BEGIN_DECLS

/* ==== Directory enumeration ========================================================== */

/** An open directory read, made by os_opendir and released by os_closedir. */
typedef struct os_dir os_dir;

/** Opens dir for reading. Returns the handle, or null with *error (when error is not null)
   set to OS_RC_NOT_DIR (null, empty, missing or not a directory) or OS_RC_NO_MEMORY;
   *error is not written on success. Release the handle with os_closedir. */
os_dir *OS_API os_opendir(const char *dir, int *error) OS_NOTHROW;

/** The name of the next entry, "." and ".." included, in the order the system gives them;
   null at the end, when the search cannot start, or for a null handle. After the end,
   reads give null until os_rewinddir. The name lives in the handle until the next read or
   os_closedir. A name of more than 255 bytes is skipped (it cannot be given whole). */
char *OS_API os_readdir(os_dir *handle) OS_NOTHROW;

/** os_readdir; filter is ignored (may be null). */
char *OS_API os_readdir_filter(os_dir *handle, const char *filter) OS_NOTHROW;

/** Re-entrant read: copies the next name into entry (256 bytes) and sets *result to entry,
   or sets *result to null at the end. Returns 0; OS_RC_INVALID_ARG for a null entry or
   result (a null handle reads as the end); the Windows error, with *result null, when the
   search broke off before its end (the entries read so far are not all there is). */
int OS_API os_readdir_ex(os_dir *handle, char *entry, char **result) OS_NOTHROW;

/** The next read starts again from the first entry (any search still open is closed then).
   Returns handle. */
os_dir *OS_API os_rewinddir(os_dir *handle) OS_NOTHROW;

/** Closes the search and frees the handle. 0, or -1 for a null handle. */
int OS_API os_closedir(os_dir *handle) OS_NOTHROW;

/** 1 when path is an existing file, or a directory holding a file that matches *.com,
   *.exe, *.bat, *.dll or *.sys (case ignored); else 0. Changes the process's working
   directory while it runs. */
int OS_API os_is_valuable_dir(const char *path) OS_NOTHROW;

/* ==== Directory creation ============================================================= */

/** Creates path with every missing parent (never a drive root or a server name) and makes
   it writable. A path with "." or ".." components or a component ending in a dot or a
   space is created as the system reads it, so no directory it does not name is made.
   OS_RC_SUCCESS when path is then a writable directory; OS_RC_BAD_DIR_NAME (not a valid
   directory name, no backslash: "dir"; a root in any spelling: "C:\\", "C:\\x\\..";
   a device name as a component: "C:\\x\\NUL", and then nothing is made); OS_RC_DIR_NOT_WRITABLE
   (still not writable while the disk has space or its space is unknown);
   OS_RC_DISK_FULL (no free space). */
int32_t OS_API os_make_path(const char *path) OS_NOTHROW;

/** os_make_path. */
int32_t OS_API os_mkdir(const char *path) OS_NOTHROW;

/* ==== Temporary and persistent directories ========================================== */

/** Which product home the environment names: 1 for QUENBY_HOME, else 2 for
   QUENBY_AGENT_HOME (the first variable that is set decides), 0 for none. A home counts
   only when it occurs (ignoring case) in the directory of the module "yosifs32.dll" (the
   executable's when that module is not loaded); surrounding double quotes are dropped and
   the long form is compared. home (2048 bytes, may be null) receives the home; a variable
   set to "" reports its kind and gives the empty home. */
int OS_API os_get_product(char *home) OS_NOTHROW;

/** The process's temporary directory into dir (2048 bytes), without a trailing separator:
   the product home's "Temp" folder when it exists (checked on every call); otherwise the
   result of one search per process, cached for its life: the system's temporary path
   unless it lies inside the Windows directory, the user's TEMP and TMP registry values, a
   "Temp" folder (created) under the runtime installation's RuntimeEnvironment value. The
   first two arguments are ignored (callers pass -1, 0). Returns dir, or null when nothing
   qualifies (a failed search is tried again next time). A product variable set to ""
   gives no home. If C:\\Temp\\Tmp_Dir_LOG.log exists, each search appends what it
   chose to it. */
char *OS_API os_get_tmp_dir(int ignored1, int ignored2, char *dir) OS_NOTHROW;

/** Creates (with its parents) and gives in dir (2048 bytes) the directory ".persist_dir":
   below the product home, else beside the temporary directory. Returns dir, or null when
   there is neither or the directory cannot be created. */
char *OS_API os_create_persistent_dir(char *dir) OS_NOTHROW;

/* ==== Directory trees and the directory archive ====================================== */

/** Removes path: a file with os_remove_file(path, force), a directory with everything in
   it. force also removes read-only entries. A path that names or resolves to a drive,
   share, volume or device root, in any spelling ("X:", "X:.", "X:\\sub\\..", "\\\\?\\X:\\",
   "\\\\?\\UNC\\host\\share"), is never removed; a drive name is never taken for the drive's
   working directory. A directory link (junction or symbolic link), given or inside the
   tree, goes as a link without being followed; other reparse points are emptied like any
   directory. OS_RC_SUCCESS; OS_RC_NOT_EXIST (neither file nor
   directory); OS_RC_INVALID_ARG (null, or no absolute form); OS_RC_CANNOT_CHANGE_DRIVE;
   OS_RC_PATH_TOO_SHORT (a root); a code of os_opendir or os_remove_file; or the Windows
   error of a directory that could not be removed. The third argument is ignored. */
int32_t OS_API os_remove_minus_r(const char *path, int force, int ignored) OS_NOTHROW;

/** Copies the tree source (a directory) to target, which must not exist; directories are
   made with os_make_path, files copied with os_copy_file. An entry whose status cannot be
   read is skipped after os_messagebox(null, its path, "Unrecognized directory", 0) (a box,
   or a line of the no-pop-ups file); an entry whose status query or listing fails
   otherwise fails the copy. OS_RC_SUCCESS (every file copied whole); OS_RC_TARGET_EXISTS;
   OS_RC_SOURCE_MISSING; OS_RC_INVALID_ARG (null, or target inside source); or the first
   failing step's code, the Windows error of a listing that broke off included (what was
   copied before stays, each file complete). */
int32_t OS_API os_copy_dir(const char *source, const char *target) OS_NOTHROW;

/** os_copy_dir when merge is 0; otherwise copies into a target that may exist, replacing
   files of the same name as os_copy_file(..., 1) does: in one step, each keeps its old
   contents or gets the complete new ones, and a hard link is replaced as a name, never
   written through. */
int32_t OS_API os_copy_dir_ex(const char *source, const char *target, int merge) OS_NOTHROW;

/** Moves the tree source to target, which must not exist: renamed when both are on the same
   drive, else copied and the source removed only after the whole copy succeeded. A root in
   any spelling is never moved (OS_RC_PATH_TOO_SHORT). The third argument is ignored.
   Results as os_copy_dir, or the Windows error of the rename. */
int32_t OS_API os_move_dir(const char *source, const char *target, int ignored) OS_NOTHROW;

/** Renames the directory path to the first free name among path0 .. path999, then removes
   that tree (or path itself when the rename fails) with os_remove_minus_r. A root in any
   spelling is refused first (OS_RC_PATH_TOO_SHORT). */
int32_t OS_API os_rename_remove_dir(const char *path, int force) OS_NOTHROW;

/** Writes every file below dir into the archive file: "1000", the
   length of dir in 4 digits, dir, a backslash; then per file the length of its relative
   name in 4 digits, the name, its size in 8 digits and its bytes. Empty directories are
   not kept. OS_RC_SUCCESS; OS_RC_INVALID_ARG (null); OS_RC_SOURCE_MISSING (dir is no
   directory); OS_RC_DISK_FULL (a write failed); OS_RC_VALUE_TOO_LONG (a name over 1023
   bytes or a file over 99,999,999 bytes); OS_RC_PATH_TOO_LONG (dir of 2048 bytes or
   more); OS_RC_UNEXPECTED_EOF (a file shrank while it was read); a code of
   os_opendir; or the Windows error of a file that cannot be opened, of a listing that
   broke off, or ERROR_ACCESS_DENIED for a read-only archive. An existing archive is
   replaced in one step by the complete new one, written beside it, so it stays as it was
   on any failure; an archive this call created and could not complete is removed. An
   archive inside dir is not packed into itself. The third argument is ignored. */
int32_t OS_API os_dir2file(const char *dir, const char *archive, int ignored) OS_NOTHROW;

/** Recreates the files of an archive of os_dir2file below dir (directories made as needed).
   A file that exists is replaced in one step by the complete entry written beside it, so it
   keeps its old contents on any failure, and a hard link or a read-only file is replaced as
   a name. Reading ends at an empty or over-long name; an entry cut short by the end of the
   archive is completed with zero bytes; a read of the archive that fails gives its Windows
   error. OS_RC_SUCCESS; OS_RC_INVALID_ARG (null,
   or an empty dir); OS_RC_UNEXPECTED_EOF (a short header, a size that is not 8 digits, or
   a name that is absolute, names a device or has a "." or ".." component: nothing is
   written outside dir); OS_RC_PATH_TOO_LONG; OS_RC_DISK_FULL (a write failed); a code of
   os_make_path; or the Windows error of a file that cannot be opened. */
int32_t OS_API os_file2dir(const char *archive, const char *dir) OS_NOTHROW;

OS_END_DECLS

#endif /* LAUNCHWICK_OS_DIRS_H */
