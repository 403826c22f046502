/*
 * launchwick OS layer, files and processes: directory, file and module names.
 * Included through os/core/os_layer.h; the conventions are there.
 */
#ifndef LAUNCHWICK_OS_FILES_H
#define LAUNCHWICK_OS_FILES_H

#include <stdint.h>

#include "os/core/os_export.h"
#include "os/core/os_status.h"

OS_BEGIN_DECLS

/* ==== Directory, file and module names =============================================== */

/* The working directory into out (2048 bytes); GetCurrentDirectoryA's result (the length,
   the size needed when larger than 2048, or 0 on failure); 0 for a null out. */
uint32_t OS_API os_get_working_dir(char *out) OS_NOTHROW;

/* Makes dir the working directory of the whole process. 1 when the working directory is
   now exactly dir (compared without case); a relative dir, or one with a trailing
   separator, may change the directory and still gives 0. 0 for a name that is not valid. */
int OS_API os_set_working_dir(const char *dir) OS_NOTHROW;

/* Copies path into out (which must hold it) and cuts it at its last backslash, keeping the
   backslash after a drive colon: "C:\\f" gives "C:\\", "d\\s\\f" gives "d\\s", "\\f" gives
   "". Returns out, or null for a null argument or a path without backslash. */
char *OS_API os_get_dir_name(const char *path, char *out) OS_NOTHROW;

/* os_get_dir_name by the conventions of OS type type: '/' for the UNIX family, '\'
   otherwise; the drive-colon rule only for the Windows family. */
char *OS_API os_get_dir_name_by_os(const char *path, char *out, int type) OS_NOTHROW;

/* Pointer into path at its file name: path itself when it has no backslash, null when it
   ends in one or is null. */
char *OS_API os_extract_file_name(const char *path) OS_NOTHROW;

/* os_extract_file_name with the separator of OS type type ('/' for the UNIX family). */
char *OS_API os_extract_file_name_by_os(const char *path, int type) OS_NOTHROW;

/* The directory of the layer's module (named at initialisation, "yosifs32.dll" by default;
   when no such module is loaded, the process's executable) into out (2048 bytes). Returns
   out, or null for a null out or a failure. */
char *OS_API os_get_module_dir_name(char *out) OS_NOTHROW;

/* The full path of the layer's module (as above) into out (2048 bytes). Returns out when
   full is non-zero, else a pointer into out at the file name; null for a null out. */
char *OS_API os_get_module_file_name(char *out, int full) OS_NOTHROW;

/* The directory of the loaded module module_name (null: the process's executable; a name
   that is not loaded also gives the executable) into out of out_len bytes. 0 on success;
   -1 when the path is missing, does not fit, or has no backslash. */
int OS_API os_get_my_module_dir_name(const char *module_name, char *out, int out_len) OS_NOTHROW;

OS_END_DECLS

#endif /* LAUNCHWICK_OS_FILES_H */
