/**
 * @file
 * launchwick OS layer, files and processes: processes and program start, unique file names;
 * with os/files/fileops/os_fileops.h, file operations and directory, file and module names.
 * Included through os/core/os_layer.h; the conventions are there.
 */
#ifndef LAUNCHWICK_OS_FILES_H
#define LAUNCHWICK_OS_FILES_H

#include <stdint.h>

#include "os/core/os_export.h"
#include "os/core/os_status.h"
#include "os/files/fileops/os_fileops.h"

OS_BEGIN_DECLS

/* ==== Processes and program start =================================================== */

struct HWND__;   /**< HWND */

/** Ends the process at once with exit_code (TerminateProcess): no runtime exit, no atexit
   handlers, no destructors, no flushing of the runtime's streams. Does not return. */
void OS_API os_exit_process(int exit_code) OS_NOTHROW;

/** The id of the calling process. */
uint32_t OS_API os_get_process_id(void) OS_NOTHROW;

/** The file name of the process's executable into out (out_len bytes). Its length when it
   fits; 0 when the executable has no file name; -1 for a null out or an out_len below 2,
   and -1 when the name is longer than out_len - 1 bytes, after writing as many whole
   characters of it as fit, terminated. */
int OS_API os_get_process_name(char *out, int out_len) OS_NOTHROW;

/** Starts command with WinExec (SW_SHOW) after making work_dir the working directory of the
   whole process (null: the layer's module directory); the directory is not restored.
   Returns WinExec's result: above 32 the program started. For 16, error_text stays empty;
   for any other result up to 32 it receives that error's text in language lang (the
   os_get_ret_code_string languages). A null command gives -1 and the text of
   OS_RC_EXEC_NULL_COMMAND. error_text holds 1024 bytes and is cleared first; null skips
   the texts. */
int OS_API os_win_exec(const char *command, char *error_text, const char *work_dir, int lang) OS_NOTHROW;

/** The text of WinExec error code in language lang into out (out_size bytes, cut to fit, a
   terminator always written when out_size > 0): the catalog text of its OS_RC_EXEC_ status
   (OS_RC_EXEC_OTHER for a code the table lacks) with the decimal code in place of %1.
   Returns the length of the text written; 0 for a null out or an out_size below 1. */
int OS_API os_get_winexec_error_str(int code, char *out, int out_size, int lang) OS_NOTHROW;

/** The same for a ShellExecute error code, whose table also knows the association, DDE and
   sharing errors. */
int OS_API os_get_shellexec_error_str(int code, char *out, int out_size, int lang) OS_NOTHROW;

/** The first top-level window, topmost first, that is visible, enabled (or has a popup of
   its own), without parent or owner, and whose process's module behind the window (its
   instance handle) has a file name containing the file-name part of path, compared without
   case. Null for a null or empty path, a path ending in a backslash, or no such window. */
struct HWND__ *OS_API os_get_hwnd_from_module_name(const char *path) OS_NOTHROW;

/** Does nothing and returns 0; the argument is not read. */
int OS_API os_activate_window_from_module_name(const char *path) OS_NOTHROW;

/* ==== Unique file names ============================================================== */

/** The path of a file that does not exist yet, into out (OS_PATH_SIZE bytes): dir, one
   backslash, prefix, three random ASCII letters or digits, "." and a process-wide number
   (1 to 999 after initialisation), and "." ext unless ext is null. The file is not
   created. Returns out; null when dir is not a valid directory name, prefix or out is
   null, the name would not fit, or 2048 tries all named existing files. */
char *OS_API os_get_unic_file_ex(const char *dir, const char *prefix, const char *ext,
                                 char *out) OS_NOTHROW;

/** os_get_unic_file_ex without an extension. (Historical spelling.) */
char *OS_API os_get_unic_file(const char *dir, const char *prefix, char *out) OS_NOTHROW;

/** os_get_unic_file in the layer's temporary directory (os_get_tmp_dir). out (OS_PATH_SIZE
   bytes) is "" at entry. Returns out, or null for a null argument, no temporary directory
   or a failure of os_get_unic_file. */
char *OS_API os_get_unic_tmp_file(const char *prefix, char *out) OS_NOTHROW;

OS_END_DECLS

#endif /* LAUNCHWICK_OS_FILES_H */
