/**
 * @file
 * launchwick OS layer, single files: file operations; directory, file and module names.
 * Included through os/files/os_files.h and os/core/os_layer.h; the conventions are there.
 */
#ifndef LAUNCHWICK_OS_FILEOPS_H
#define LAUNCHWICK_OS_FILEOPS_H

#include <stdint.h>
#include <time.h>

#include "os/core/os_export.h"
#include "os/core/os_status.h"

OS_BEGIN_DECLS

/* ==== File operations ================================================================ */

/** 1 when name does not end in a backslash and os_is_valid_dos_dir_name(name) holds, else 0
   (0 for null). */
int OS_API os_is_valid_dos_file_name(const char *name) OS_NOTHROW;

/** 1 when name does not end in a backslash and os_is_valid_win32_dir_name(name) holds, else 0
   (0 for null). */
int OS_API os_is_valid_win32_file_name(const char *name) OS_NOTHROW;

/** Exactly os_is_valid_win32_file_name. */
int OS_API os_is_valid_file_name(const char *name) OS_NOTHROW;

/** Removes the regular file name. With force non-zero a read-only file is made writable and
   removed. OS_RC_SUCCESS; OS_RC_NOT_EXIST when name is null or not a regular file; else the
   Windows error code of DeleteFileA. */
int32_t OS_API os_remove_file(const char *name, int force) OS_NOTHROW;

/** Copies the file source to target. Without overwrite an existing target (file or
   directory) gives OS_RC_TARGET_EXISTS and is left alone. With overwrite the source must be
   a regular file (else OS_RC_SOURCE_MISSING, target untouched); a target file, read-only or
   not, is replaced in one step by a complete copy made beside it under a temporary name, so
   on any failure it keeps its old contents; a hard link is replaced as a name, and the file
   it shares with other names is left as it was. A target that is the source under another
   spelling of its name is left alone (OS_RC_TARGET_EXISTS); another hard link of the source
   becomes a copy of its own. OS_RC_SUCCESS; OS_RC_SOURCE_MISSING for a missing or null
   source; OS_RC_INVALID_ARG for a null target; else the Windows error code of the copy or
   the rename. */
int32_t OS_API os_copy_file(const char *source, const char *target, int overwrite) OS_NOTHROW;

/** Moves (renames) source to target. Without overwrite source may be a file or a directory
   and an existing target gives OS_RC_TARGET_EXISTS. With overwrite source must be a regular
   file (else OS_RC_SOURCE_MISSING) and a target file, read-only or not, is replaced by one
   rename, so on any failure it keeps its old contents (across volumes: a complete copy
   replaces it, then the source is removed). The source under another spelling only
   renames (a change of case); onto another hard link of the source, the source's name is
   removed. OS_RC_SUCCESS; OS_RC_SOURCE_MISSING for a missing or null source;
   OS_RC_INVALID_ARG for a null target; else the Windows error code of the move. */
int32_t OS_API os_move_file(const char *source, const char *target, int overwrite) OS_NOTHROW;

/**@{*/
/** The modification time of the regular file name in seconds since 1970 (the runtime's
   _stat32 / _stat64 st_mtime); 0 when name is null, not a regular file, or the query fails. */
__time32_t OS_API os_get_file_last_mod_time32(const char *name) OS_NOTHROW;
__time64_t OS_API os_get_file_last_mod_time64(const char *name) OS_NOTHROW;
/**@}*/

/** The whole file path as one escaped text: every byte stands for itself except 0x00, 0x0A,
   0x0D and 0x5C, written as a backslash followed by '0', 'n', 'r' or a second backslash. The
   text is malloc'd (at most twice the file's size plus the terminator) and belongs to the
   caller until File2StringFree. Null when path is null or the file cannot be opened, sized
   or held in memory. An empty file gives "". */
char *OS_API File2String(const char *path) OS_NOTHROW;

/** Releases a text from File2String; null is allowed. */
void OS_API File2StringFree(char *text) OS_NOTHROW;

/** Writes the bytes that the escaped text stands for to path. An existing file is replaced
   in one step by a complete new one written beside it, so it keeps its old contents on any
   failure (a hard link is replaced as a name); a file this call creates and cannot complete
   is removed. OS_RC_SUCCESS; OS_RC_MALFORMED at the first backslash not followed by '0',
   'n', 'r' or a backslash (the bytes before it become the file); OS_RC_CANNOT_OPEN_OUTPUT
   when path is null, read-only or cannot be opened; OS_RC_DISK_FULL when a write or the
   close fails; OS_RC_INVALID_ARG for a null text and OS_RC_NO_MEMORY (the file is not
   touched). */
int32_t OS_API String2File(const char *text, const char *path) OS_NOTHROW;

/* ==== Directory, file and module names =============================================== */

/** The working directory into out (2048 bytes); GetCurrentDirectoryA's result (the length,
   the size needed when larger than 2048, or 0 on failure); 0 for a null out. */
uint32_t OS_API os_get_working_dir(char *out) OS_NOTHROW;

/** Makes dir the working directory of the whole process. 1 when the working directory is
   now exactly dir (compared without case); a relative dir, or one with a trailing
   separator, may change the directory and still gives 0. 0 for a name that is not valid. */
int OS_API os_set_working_dir(const char *dir) OS_NOTHROW;

/** Copies path into out (which must hold it) and cuts it at its last backslash, keeping the
   backslash after a drive colon: "C:\\f" gives "C:\\", "d\\s\\f" gives "d\\s", "\\f" gives
   "". Returns out, or null for a null argument or a path without backslash. */
char *OS_API os_get_dir_name(const char *path, char *out) OS_NOTHROW;

/** os_get_dir_name by the conventions of OS type type: '/' for the UNIX family, '\'
   otherwise; the drive-colon rule only for the Windows family. */
char *OS_API os_get_dir_name_by_os(const char *path, char *out, int type) OS_NOTHROW;

/** Pointer into path at its file name: path itself when it has no backslash, null when it
   ends in one or is null. */
char *OS_API os_extract_file_name(const char *path) OS_NOTHROW;

/** os_extract_file_name with the separator of OS type type ('/' for the UNIX family). */
char *OS_API os_extract_file_name_by_os(const char *path, int type) OS_NOTHROW;

/** The directory of the layer's module (named at initialisation, "yosifs32.dll" by default;
   when no such module is loaded, the process's executable) into out (2048 bytes). Returns
   out, or null for a null out or a failure. */
char *OS_API os_get_module_dir_name(char *out) OS_NOTHROW;

/** The full path of the layer's module (as above) into out (2048 bytes). Returns out when
   full is non-zero, else a pointer into out at the file name; null for a null out. */
char *OS_API os_get_module_file_name(char *out, int full) OS_NOTHROW;

/** The directory of the loaded module module_name (null: the process's executable; a name
   that is not loaded also gives the executable) into out of out_len bytes. 0 on success;
   -1 when the path is missing, does not fit, or has no backslash. */
int OS_API os_get_my_module_dir_name(const char *module_name, char *out, int out_len) OS_NOTHROW;

OS_END_DECLS

#endif /* LAUNCHWICK_OS_FILEOPS_H */
