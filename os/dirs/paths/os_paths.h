/**
 * @file
 * launchwick OS layer, paths: path names and validation, file and directory status.
 * Included through os/dirs/os_dirs.h and os/core/os_layer.h; the conventions are there.
 */
#ifndef LAUNCHWICK_OS_PATHS_H
#define LAUNCHWICK_OS_PATHS_H

#include <stdint.h>

#include "os/core/os_export.h"
#include "os/core/os_status.h"

OS_BEGIN_DECLS

/* ==== Path names and validation ====================================================== */

/** One DOS 8.3 name component: at most 8 bytes, or 8, a dot and at most 3; DOS file-name
   characters only; double-byte characters allowed. 1 valid, 0 not (null and "" too). */
int OS_API os_is_valid_dos_clean_dir(const char *name) OS_NOTHROW;

/** One Win32 name component: 1 to 256 bytes of Win32 file-name characters (double-byte
   characters allowed). 1 valid, 0 not. */
int OS_API os_is_valid_win32_clean_dir(const char *name) OS_NOTHROW;

/** A path of DOS components, after an optional "X:\\" prefix of an existing drive. At least
   one component; runs of backslashes are one separator. 1 valid, 0 not. */
int OS_API os_is_valid_dos_dir_name(const char *path) OS_NOTHROW;

/** A path of Win32 components, after an optional "X:\\" prefix of an existing drive or a
   leading "\\\\". At least one component; at most 2047 bytes after the prefix. 1 or 0. */
int OS_API os_is_valid_win32_dir_name(const char *path) OS_NOTHROW;

/** Always 1. */
int OS_API os_is_valid_unix_dir_name(const char *path) OS_NOTHROW;

/** os_is_valid_win32_dir_name. */
int OS_API os_is_valid_dir_name(const char *path) OS_NOTHROW;

/** 1 for "\\\\..." and for a letter followed by ':'; 0 otherwise ("\\dir" included). */
int OS_API os_is_absolute_path_name(const char *path) OS_NOTHROW;

/** 1 when path starts with two backslashes, else 0. */
int OS_API os_is_unc_path(const char *path) OS_NOTHROW;

/** The runtime's _fullpath: rel_path made absolute into abs_path (max_len bytes). Returns
   abs_path, or null when it does not fit, the input is invalid or abs_path is null. */
char *OS_API os_full_path(char *abs_path, const char *rel_path, int max_len) OS_NOTHROW;

/** Splits path into drive, directory (with its trailing backslash), file name and extension
   (with its dot); each output may be null. Outputs hold 3 bytes (drive) and 256 bytes
   (the others). OS_RC_SUCCESS; OS_RC_NULL_ARG for a null path; OS_RC_BUFFER_TOO_SMALL,
   with every output empty, when a wanted part does not fit its buffer. */
int32_t OS_API os_split_path(const char *path, char *drive, char *dir, char *fname, char *ext) OS_NOTHROW;

/** GetDriveTypeA of the root "X:\\" built from the first byte of path (0 to 6). */
int OS_API os_get_drive_type(const char *path) OS_NOTHROW;

/** 1 when the drive of path is a remote drive, else 0 (a UNC path gives 0). */
int OS_API os_is_network_path(const char *path) OS_NOTHROW;

/** 1 when letter (low 8 bits, either case) names a removable, fixed or remote drive. */
int OS_API os_is_drive(int letter) OS_NOTHROW;

/* ==== File and directory status ====================================================== */

struct _stat32;

/** 1 when name is a regular file (not a directory), else 0. */
int OS_API os_is_file_exist(const char *name) OS_NOTHROW;

/** 0 unless name is a regular file; then 1 when mode is 0 or _access(name, mode) allows it
   (2 write, 4 read, 6 both), else 0. */
int OS_API os_is_file_mode(const char *name, int mode) OS_NOTHROW;

/** The runtime's _stat32 of path into *status: a trailing backslash is ignored, and a bare
   drive ("C:") or share root ("\\\\server\\share") asks about its root. 0, or -1 on a
   failure or a null or empty argument. */
int OS_API os_stat(const char *path, struct _stat32 *status) OS_NOTHROW;

/** 1 when path is an existing directory, else 0. */
int OS_API os_is_dir_exist(const char *path) OS_NOTHROW;

/** 0 unless path is an existing directory; then 1 when mode is 0 or _access allows it
   (a directory refuses write only when it is read-only), else 0. */
int OS_API os_is_dir_mode(const char *path, int mode) OS_NOTHROW;

OS_END_DECLS

#endif /* LAUNCHWICK_OS_PATHS_H */
